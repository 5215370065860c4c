#include "pdf_output.h"

#include "child_process.h"
#include "desktop_handoff.h"

#include "text/spanish_reasons.h"
#include "text/system_paths.h"

#include <cerrno>
#include <cstring>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace wordprocessor {

namespace {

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

#if defined(__linux__)

// What the signal handler needs, set before it is installed: plain data only.
constexpr int CleanupSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int CleanupSignalCount = 3;
struct sigaction g_previous[CleanupSignalCount];
bool g_installed[CleanupSignalCount];
char g_folder[4096];
volatile sig_atomic_t g_haveFolder = 0;
volatile sig_atomic_t g_converter = 0; // the converter's process group; 0 while none runs

// Empties the folder open as `folderFd`, depth-first, with calls that are safe in a signal
// handler only (getdents64, unlinkat, openat, close, lseek). Links are removed, never followed.
void emptyFolderAt(int folderFd, int depth) {
    alignas(8) char buffer[4096];
    for (int pass = 0; pass < 8; ++pass) {
        bool removed = false;
        ::lseek(folderFd, 0, SEEK_SET);
        for (;;) {
            const ssize_t got = ::getdents64(folderFd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                    continue;
                if (::unlinkat(folderFd, name, 0) == 0) {
                    removed = true;
                    continue;
                }
                if (depth >= 32)
                    continue;
                const int sub =
                    ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0)
                    continue;
                emptyFolderAt(sub, depth + 1);
                ::close(sub);
                if (::unlinkat(folderFd, name, AT_REMOVEDIR) == 0)
                    removed = true;
            }
        }
        // Entries removed while the listing went on may have moved it past others: again, until
        // a pass finds nothing to remove.
        if (!removed)
            break;
    }
}

void cleanUpOnSignal(int signal) {
    const int savedErrno = errno;
    const pid_t group = g_converter;
    if (group > 0) {
        ::kill(-group, SIGKILL);
        while (::waitpid(group, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (g_haveFolder) {
        const int folder = ::open(g_folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder >= 0) {
            emptyFolderAt(folder, 0);
            ::close(folder);
        }
        ::rmdir(g_folder);
    }
    errno = savedErrno;
    // Then what was there before: the safe replace's handler removes its new files and raises
    // the signal again; without one, the signal ends the process as it would have. Ours was
    // reset to the default on entry.
    for (int k = 0; k < CleanupSignalCount; ++k) {
        if (CleanupSignals[k] != signal)
            continue;
        const struct sigaction& before = g_previous[k];
        if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL &&
            before.sa_handler != SIG_IGN) {
            before.sa_handler(signal);
            return;
        }
    }
    ::raise(signal);
}

void noteConverter(int pid) {
    g_converter = pid;
}

/// While it lives, SIGTERM, SIGINT and SIGHUP stop the converter and remove the folder first.
class SignalCleanup {
public:
    explicit SignalCleanup(const fs::path& folder) {
        const std::string& path = folder.native();
        if (path.size() >= sizeof g_folder)
            return;
        std::memcpy(g_folder, path.c_str(), path.size() + 1);
        g_haveFolder = 1;
        for (int k = 0; k < CleanupSignalCount; ++k) {
            g_installed[k] = false;
            struct sigaction action {};
            if (::sigaction(CleanupSignals[k], nullptr, &g_previous[k]) != 0 ||
                g_previous[k].sa_handler == SIG_IGN)
                continue; // a signal the program ignores stays ignored
            action.sa_handler = cleanUpOnSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            g_installed[k] = ::sigaction(CleanupSignals[k], &action, nullptr) == 0;
        }
    }
    ~SignalCleanup() {
        for (int k = 0; k < CleanupSignalCount; ++k)
            if (g_installed[k])
                ::sigaction(CleanupSignals[k], &g_previous[k], nullptr);
        g_converter = 0;
        g_haveFolder = 0;
    }
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;
};

#else

void noteConverter(int) {}

class SignalCleanup {
public:
    explicit SignalCleanup(const fs::path&) {}
};

#endif

/// Copies the PDF into the output's replacement; the system's reason when reading fails.
std::error_code copyInto(const fs::path& from, ReplacementFile& file) {
    std::FILE* in = std::fopen(from.string().c_str(), "rb");
    if (in == nullptr)
        return std::error_code(errno, std::generic_category());
    std::vector<char> buffer(64 * 1024);
    std::error_code failed;
    while (file.ok()) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
        if (got > 0)
            file.write(std::string_view(buffer.data(), got));
        if (got < buffer.size()) {
            if (std::ferror(in))
                failed = std::error_code(EIO, std::generic_category());
            break;
        }
    }
    std::fclose(in);
    return failed;
}

/// Whether the file begins as every PDF does.
bool beginsAsAPdf(const fs::path& pdf) {
    std::FILE* in = std::fopen(pdf.string().c_str(), "rb");
    if (in == nullptr)
        return false;
    char head[5] = {};
    const bool pdfHead = std::fread(head, 1, sizeof head, in) == sizeof head &&
                         std::memcmp(head, "%PDF-", sizeof head) == 0;
    std::fclose(in);
    return pdfHead;
}

PdfResult problem(PdfProblem what, fs::path file = {}, std::error_code cause = {},
                  FileProblem fileProblem = FileProblem::None) {
    PdfResult result;
    result.problem = what;
    result.file = std::move(file);
    result.cause = cause;
    result.fileProblem = fileProblem;
    return result;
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

PdfResult WritePdf(const DocxWriter& writeDocx, const fs::path& output, std::string_view searchPath,
                   std::chrono::seconds limit) {
    // What killed runs left, as the hand-off's folders are removed at the program's start.
    RemoveStaleTemporaryFolders();

    std::optional<fs::path> office = FindProgram("soffice", searchPath);
    if (!office)
        office = FindProgram("libreoffice", searchPath);
    if (!office)
        return problem(PdfProblem::NoConverter);

    // An output that cannot be written is said before the conversion, not after it.
    ReplacementFile out(output);
    if (!out.ok()) {
        const ReplaceResult refused = out.commit();
        return problem(PdfProblem::OutputNotWritable, output, refused.cause, refused.problem);
    }

    std::error_code why;
    const std::optional<fs::path> folder = CreatePrivateTemporaryFolder(why);
    if (!folder)
        return problem(PdfProblem::NoTemporaryFolder, TemporaryParent(), why);
    const FolderRemoval removal(*folder);
    const SignalCleanup cleanup(*folder);
    const fs::path docx = *folder / "examen.docx";
    const ReplaceResult written = writeDocx(docx);
    if (!written.replaced)
        return problem(PdfProblem::DocxNotWritten, *folder, written.cause, written.problem);

    std::error_code ec;
    const std::vector<std::string> command = {
        office->string(),
        "-env:UserInstallation=" + FileUrlOfPath(*folder / "perfil"),
        "--headless",
        "--norestore",
        // The blank pages that start every version on a right-hand page stay in the PDF, so
        // that it prints on both sides as the document does.
        "--convert-to",
        "pdf:writer_pdf_Export:{\"IsSkipEmptyPages\":{\"type\":\"boolean\",\"value\":\"false\"}}",
        "--outdir",
        folder->string(),
        docx.string(),
    };
    // LibreOffice's own temporary files go into our folder too, so that a converter stopped
    // by a signal or at the time-out leaves none of them behind.
    const fs::path converterTemporary = *folder / "temporal";
    fs::create_directory(converterTemporary, ec);
    const ChildEnd end = RunChildToEnd(command, limit, &noteConverter,
                                       EnvironmentWith("TMPDIR", converterTemporary.string()));
    noteConverter(0);
    if (end == ChildEnd::TimedOut) {
        PdfResult timedOut = problem(PdfProblem::TimedOut);
        timedOut.limit = limit;
        return timedOut;
    }
    const fs::path pdf = *folder / "examen.pdf";
    if (end != ChildEnd::Succeeded || !fs::is_regular_file(pdf, ec) || fs::file_size(pdf, ec) == 0)
        return problem(PdfProblem::ConverterFailed);
    if (!beginsAsAPdf(pdf))
        return problem(PdfProblem::NotAPdf);

    if (const std::error_code unread = copyInto(pdf, out))
        return problem(PdfProblem::PdfNotRead, pdf, unread);
    const ReplaceResult copied = out.commit();
    if (!copied.replaced)
        return problem(PdfProblem::OutputNotWritten, output, copied.cause, copied.problem);
    return PdfResult{};
}

std::string PdfProblemText(const PdfResult& result) {
    const std::string file = Utf8FromPath(result.file);
    const auto withReason = [&](std::string text) {
        const std::string reason = SpanishReason(result.fileProblem, result.cause);
        if (!reason.empty()) {
            text += ": ";
            text += reason;
        }
        return text;
    };
    switch (result.problem) {
    case PdfProblem::None:
        return {};
    case PdfProblem::NoConverter:
        return "para escribir un PDF hace falta LibreOffice (la orden soffice), y no está "
               "instalado; pida el examen en .docx";
    case PdfProblem::OutputNotWritable:
    case PdfProblem::OutputNotWritten:
        return withReason("no se puede escribir «" + file + "»");
    case PdfProblem::NoTemporaryFolder:
        return withReason("no se puede crear una carpeta temporal para hacer el PDF en «" + file +
                          "»");
    case PdfProblem::DocxNotWritten:
        return withReason("no se puede escribir el documento en la carpeta temporal «" + file +
                          "»");
    case PdfProblem::ConverterFailed:
        return "LibreOffice no ha podido convertir el examen a PDF";
    case PdfProblem::TimedOut:
        return "LibreOffice ha tardado más de " + std::to_string(result.limit.count()) +
               " s en convertir el examen a PDF y se ha parado";
    case PdfProblem::NotAPdf:
        return "LibreOffice no ha hecho un PDF: lo que ha escrito no empieza por «%PDF-»";
    case PdfProblem::PdfNotRead:
        return withReason("no se puede leer el PDF hecho «" + file + "»");
    }
    return {};
}

} // namespace wordprocessor
