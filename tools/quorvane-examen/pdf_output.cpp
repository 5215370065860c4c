#include "pdf_output.h"

#include "bank/program_folder.h"
#include "document/wordprocessor/desktop_handoff.h"
#include "document/wordprocessor/docx_writer.h"
#include "text/safe_file.h"
#include "text/spanish_reasons.h"

#include <chrono>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

// A conversion that takes longer has hung: LibreOffice makes a page of an exam in well under a
// second once started, and a first start with a new profile takes a few seconds.
constexpr std::chrono::seconds ConversionLimit(120);

/// Removes the temporary folder and everything in it when it goes.
class FolderRemoval {
public:
    explicit FolderRemoval(fs::path folder) : m_folder(std::move(folder)) {}
    ~FolderRemoval() {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    FolderRemoval(const FolderRemoval&) = delete;
    FolderRemoval& operator=(const FolderRemoval&) = delete;

private:
    fs::path m_folder;
};

/// Runs a program from its argument vector, without a shell, with no input and its output
/// dropped, and waits for it; false when it could not start, did not end well, or ran past the
/// limit (it is then killed).
bool runToEnd(const std::vector<std::string>& arguments, std::chrono::milliseconds limit) {
#ifdef _WIN32
    (void)arguments;
    (void)limit;
    return false;
#else
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return false;
    }
    return ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

/// Copies a file into the output through a safe replacement.
ReplaceResult copyInto(const fs::path& from, const fs::path& output) {
    std::ifstream in(from, std::ios::binary);
    ReplacementFile file(output);
    std::vector<char> buffer(64 * 1024);
    while (in && file.ok()) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        file.write(std::string_view(buffer.data(), std::size_t(in.gcount())));
    }
    if (!in.eof())
        return ReplaceResult{false, FileProblem::ContentNotMade, {}};
    return file.commit();
}

std::string shown(const fs::path& path) {
    return Utf8FromPath(path);
}

} // namespace

std::string FileUrlOfPath(const fs::path& path) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : fs::absolute(path).generic_string()) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                           c == '~' || c == '/';
        if (plain) {
            url += c;
        } else {
            url += '%';
            url += Hex[byte >> 4];
            url += Hex[byte & 0x0F];
        }
    }
    return url;
}

std::optional<std::string>
WritePdf(const std::function<bool(const std::filesystem::path& docx)>& writeDocx,
         const fs::path& output, std::string_view searchPath) {
    std::optional<fs::path> office = wordprocessor::FindProgram("soffice", searchPath);
    if (!office)
        office = wordprocessor::FindProgram("libreoffice", searchPath);
    if (!office)
        return std::string("para escribir un PDF hace falta LibreOffice (la orden soffice), y no "
                           "está instalado; pida el examen en .docx");

    const std::optional<fs::path> folder = wordprocessor::CreatePrivateTemporaryFolder();
    if (!folder)
        return std::string("no se puede crear una carpeta temporal para hacer el PDF");
    const FolderRemoval removal(*folder);
    const fs::path docx = *folder / "examen.docx";
    if (!writeDocx(docx))
        return std::string("no se puede escribir el documento en la carpeta temporal");

    const std::vector<std::string> command = {
        office->string(), "-env:UserInstallation=" + FileUrlOfPath(*folder / "perfil"),
        "--headless",     "--norestore",
        "--convert-to",   "pdf",
        "--outdir",       folder->string(),
        docx.string(),
    };
    const fs::path pdf = *folder / "examen.pdf";
    std::error_code ec;
    if (!runToEnd(command, ConversionLimit) || !fs::is_regular_file(pdf, ec) ||
        fs::file_size(pdf, ec) == 0)
        return std::string("LibreOffice no ha podido convertir el examen a PDF");

    const ReplaceResult copied = copyInto(pdf, output);
    if (!copied.replaced)
        return "no se puede escribir «" + shown(output) +
               "»: " + SpanishReason(copied.problem, copied.cause);
    return std::nullopt;
}
