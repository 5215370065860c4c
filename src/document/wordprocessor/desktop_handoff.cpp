#include "desktop_handoff.h"

#include "docx_writer.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace fs = std::filesystem;

namespace wordprocessor {

void HandToDesktop(const std::vector<Document>& documents) {
    // The failure rule: a document that cannot be handed over just does not appear.
    (void)HandDocumentsTo(documents, &OpenOnDesktop);
}

std::optional<HandOffFiles> HandDocumentsTo(const std::vector<Document>& documents,
                                            const DocumentOpener& open) {
    if (documents.empty())
        return std::nullopt;
    const std::optional<fs::path> folder = CreatePrivateTemporaryFolder();
    if (!folder)
        return std::nullopt;
    HandOffFiles handOff{*folder, {}};
    for (std::size_t i = 0; i < documents.size(); ++i) {
        fs::path file = *folder / ("documento" + std::to_string(i + 1) + ".docx");
        if (!WriteDocx(documents[i], file).replaced) {
            std::error_code ec;
            fs::remove_all(*folder, ec);
            return std::nullopt;
        }
        handOff.files.push_back(std::move(file));
    }
    // A file that nobody took is not left lying about; the others must stay, since the word
    // processor reads them after we have gone on.
    bool anyOpened = false;
    for (const fs::path& file : handOff.files) {
        const bool opened = open && open(file);
        anyOpened = anyOpened || opened;
        if (!opened) {
            std::error_code ec;
            fs::remove(file, ec);
        }
    }
    if (!anyOpened) {
        std::error_code ec;
        fs::remove_all(*folder, ec);
    }
    return handOff;
}

bool OpenOnDesktop(const fs::path& file) {
    const char* path = std::getenv("PATH");
    const std::vector<std::string> command = DesktopOpenCommand(file, path ? path : "");
    return !command.empty() && StartDetached(command).has_value();
}

std::vector<std::string> DesktopOpenCommand(const fs::path& file, std::string_view searchPath) {
    if (const std::optional<fs::path> office = FindProgram("soffice", searchPath))
        return {office->string(), "--writer", "-n", file.string()};
    if (const std::optional<fs::path> opener = FindProgram("xdg-open", searchPath))
        return {opener->string(), file.string()};
    return {};
}

#ifndef _WIN32

std::optional<fs::path> CreatePrivateTemporaryFolder() {
    fs::path parent = "/tmp";
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr) {
        const fs::path candidate(tmpdir);
        std::error_code ec;
        if (candidate.is_absolute() && fs::is_directory(candidate, ec))
            parent = candidate;
    }
    std::string pattern = (parent / "quorvane-XXXXXX").string();
    // mkdtemp picks a random name and creates it exclusively, with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr)
        return std::nullopt;
    // A umask may have taken rights from the owner; put back exactly owner-only.
    if (::chmod(pattern.c_str(), S_IRWXU) != 0) {
        ::rmdir(pattern.c_str());
        return std::nullopt;
    }
    return fs::path(pattern);
}

std::optional<fs::path> FindProgram(std::string_view program, std::string_view searchPath) {
    if (program.empty() || program.find('/') != std::string_view::npos)
        return std::nullopt;
    std::size_t start = 0;
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string_view::npos)
            end = searchPath.size();
        const fs::path folder(searchPath.substr(start, end - start));
        if (folder.is_absolute()) {
            const fs::path candidate = folder / program;
            struct stat info {};
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

namespace {

// Waits for the child in the background, so that it leaves no zombie once it ends.
void reapInBackground(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: reap it now if it is already done; otherwise it stays a zombie
        // until this program ends.
        int status = 0;
        ::waitpid(pid, &status, WNOHANG);
    }
}

} // namespace

std::optional<int> StartDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty() || !fs::path(arguments.front()).is_absolute())
        return std::nullopt;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return std::nullopt;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return std::nullopt;
    }
    // The word processor outlives us: it must hold neither our standard streams (a caller
    // reading our output through a pipe would wait for it to close) nor any file we have open.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif

    // The child starts with no signal blocked and the usual signals at their defaults, whatever
    // this program did with them; in a session of its own, so that it outlives our terminal.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&attributes, flags);

    pid_t pid = 0;
    const int started =
        posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return std::nullopt;
    reapInBackground(pid);
    return static_cast<int>(pid);
}

#else

// On Windows Word itself is reached through the system's automation support; the embedded
// word processor's document is not handed to any other program there.
std::optional<fs::path> CreatePrivateTemporaryFolder() {
    return std::nullopt;
}

std::optional<fs::path> FindProgram(std::string_view, std::string_view) {
    return std::nullopt;
}

std::optional<int> StartDetached(const std::vector<std::string>&) {
    return std::nullopt;
}

#endif

} // namespace wordprocessor
