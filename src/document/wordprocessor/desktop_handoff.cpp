#include "desktop_handoff.h"

#include "child_process.h"
#include "docx_writer.h"

#include "text/system_paths.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <random>
#endif

namespace fs = std::filesystem;

namespace wordprocessor {

std::vector<fs::path> HandToDesktop(const std::vector<Document>& documents) {
    return HandToDesktop(documents, {});
}

std::vector<fs::path> HandToDesktop(const std::vector<Document>& documents,
                                    const WindowWatchMaker& watchWindows) {
    // The failure rule: a document that cannot be written just does not appear.
    const std::optional<HandOffFiles> handOff = HandDocumentsTo(
        documents, [&](const fs::path& file) { return OpenOnDesktop(file, watchWindows); },
        &KeepInDocumentsFolder);
    return handOff ? handOff->kept : std::vector<fs::path>{};
}

CoreProperties HandOffProperties(const Document& document, std::time_t when) {
    CoreProperties properties;
    properties.created = when;
    for (const Paragraph& paragraph : document.paragraphs) {
        std::string text;
        for (const Run& run : paragraph.runs)
            text += run.text;
        std::replace_if(
            text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n'; }, ' ');
        const std::size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        properties.title = text.substr(first, text.find_last_not_of(' ') + 1 - first);
        break;
    }
    return properties;
}

std::optional<HandOffFiles> HandDocumentsTo(const std::vector<Document>& documents,
                                            const DocumentOpener& open, const DocumentKeeper& keep,
                                            std::time_t when) {
    if (documents.empty())
        return std::nullopt;
    const std::optional<fs::path> folder = CreatePrivateTemporaryFolder();
    if (!folder)
        return std::nullopt;
    HandOffFiles handOff{*folder, {}, {}};
    for (std::size_t i = 0; i < documents.size(); ++i) {
        fs::path file = *folder / ("documento" + std::to_string(i + 1) + ".docx");
        if (!WriteDocx(documents[i], file, HandOffProperties(documents[i], when)).replaced) {
            std::error_code ec;
            fs::remove_all(*folder, ec);
            return std::nullopt;
        }
        handOff.files.push_back(std::move(file));
    }
    // A file that a program took must stay, since the program reads it after we have gone on.
    // One that nobody took is kept where the user finds it and removed from here; when it
    // cannot be kept anywhere else, it stays here rather than being lost.
    for (const fs::path& file : handOff.files) {
        const Opening opening = open ? open(file) : Opening(false);
        if (opening.taken)
            continue;
        const std::optional<fs::path> kept = keep ? keep(file) : std::nullopt;
        if (kept && !opening.mayStillBeRead) {
            std::error_code ec;
            fs::remove(file, ec);
        }
        handOff.kept.push_back(kept.value_or(file));
    }
    std::error_code ec;
    if (fs::is_empty(*folder, ec) && !ec)
        fs::remove(*folder, ec);
    return handOff;
}

#ifdef _WIN32
namespace {
bool openWithShell(const fs::path& file);
} // namespace
#endif

Opening OpenOnDesktop(const fs::path& file, const WindowWatchMaker& watchWindows,
                      std::chrono::milliseconds patience) {
#ifdef _WIN32
    (void)watchWindows;
    (void)patience;
    return openWithShell(file);
#else
    const char* path = std::getenv("PATH");
    for (const std::vector<std::string>& command : DesktopOpenCommands(file, path ? path : "")) {
        // The windows there are before the start, so that the program's own can be told.
        const std::unique_ptr<WindowWatch> watch = watchWindows ? watchWindows() : nullptr;
        // LibreOffice is the word processor itself. The desktop's opener hands the file on and
        // ends at once, failing when no program of the desktop takes a .docx: its answer counts.
        const bool desktopOpener = fs::path(command.front()).filename() == "xdg-open";
        if (desktopOpener ? StartAndConfirm(command, std::chrono::seconds(3))
                          : StartDetached(command).has_value())
            return !watch || watch->newWindowWithin(patience) ? Opening(true)
                                                              : Opening(false, true);
    }
    return false;
#endif
}

std::vector<std::vector<std::string>> DesktopOpenCommands(const fs::path& file,
                                                          std::string_view searchPath) {
    std::vector<std::vector<std::string>> commands;
    if (const std::optional<fs::path> office = FindProgram("soffice", searchPath))
        commands.push_back({office->string(), "--writer", "-n", file.string()});
    if (const std::optional<fs::path> opener = FindProgram("xdg-open", searchPath))
        commands.push_back({opener->string(), file.string()});
    return commands;
}

std::optional<fs::path> KeepInDocumentsFolder(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    // The same documents folder as the one that holds the teacher's own program folder.
    const fs::path documents = ::DocumentsFolder();
    if (!documents.empty())
        if (std::optional<fs::path> kept = KeepDocument(file, documents, now))
            return kept;
    const std::optional<fs::path> home = ::HomeFolder();
    if (home && *home != documents)
        return KeepDocument(file, *home, now);
    return std::nullopt;
}

std::optional<fs::path> CreatePrivateTemporaryFolder() {
    std::error_code why;
    return CreatePrivateTemporaryFolder(why);
}

void RemoveStaleTemporaryFolders() {
    constexpr std::time_t Day = 24 * 60 * 60;
    RemoveStaleTemporaryFolders(TemporaryParent(), std::time(nullptr) - Day);
}

#ifndef _WIN32

namespace {

constexpr std::string_view TemporaryPrefix = "quorvane-";

bool isFolder(const fs::path& path) {
    std::error_code ec;
    return path.is_absolute() && fs::is_directory(path, ec);
}

// "quorvane-" and the six letters or digits that mkdtemp puts in place of "XXXXXX".
bool isTemporaryFolderName(std::string_view name) {
    if (name.size() != TemporaryPrefix.size() + 6 || !name.starts_with(TemporaryPrefix))
        return false;
    return std::all_of(name.begin() + TemporaryPrefix.size(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// "Examen-20261223-213000.docx", then "Examen-20261223-213000-2.docx" and on.
std::string keptName(std::time_t when, int attempt) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = "Examen-";
    name += stamp;
    if (attempt > 1) {
        name += '-';
        name += std::to_string(attempt);
    }
    name += ".docx";
    return name;
}

bool copyInto(int from, int to) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
    }
}

} // namespace

fs::path TemporaryParent() {
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && isFolder(tmpdir))
        return tmpdir;
    return "/tmp";
}

std::optional<fs::path> CreatePrivateTemporaryFolder(std::error_code& why) {
    std::string pattern = (TemporaryParent() / "quorvane-XXXXXX").string();
    // mkdtemp picks a random name and creates it exclusively, with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) {
        why = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    // A umask may have taken rights from the owner; put back exactly owner-only.
    if (::chmod(pattern.c_str(), S_IRWXU) != 0) {
        why = std::error_code(errno, std::generic_category());
        ::rmdir(pattern.c_str());
        return std::nullopt;
    }
    return fs::path(pattern);
}

std::optional<fs::path> KeepDocument(const fs::path& file, const fs::path& folder,
                                     std::time_t when) {
    const int from = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return std::nullopt;
    std::optional<fs::path> kept;
    for (int attempt = 1; attempt <= 100 && !kept; ++attempt) {
        const fs::path target = folder / keptName(when, attempt);
        // Created exclusively: an existing file of that name, or a link there, is never touched.
        const int to =
            ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (to < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        const bool copied =
            ::lseek(from, 0, SEEK_SET) == 0 && copyInto(from, to) && ::fsync(to) == 0;
        if (::close(to) == 0 && copied)
            kept = target;
        else
            ::unlink(target.c_str());
        if (!copied)
            break;
    }
    ::close(from);
    return kept;
}

std::size_t RemoveStaleTemporaryFolders(const fs::path& parent, std::time_t olderThan) {
    std::size_t removed = 0;
    std::error_code ec;
    fs::directory_iterator it(parent, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& folder = it->path();
        if (!isTemporaryFolderName(folder.filename().string()))
            continue;
        struct stat info {};
        // lstat: a link of that name is never followed, whatever it points to.
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid() || info.st_mtime >= olderThan)
            continue;
        std::error_code removeError;
        if (fs::remove_all(folder, removeError) > 0 && !removeError)
            ++removed;
    }
    return removed;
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
    const std::optional<int> pid = StartChild(arguments, ChildPlace::OwnSession);
    if (!pid)
        return std::nullopt;
    reapInBackground(*pid);
    return static_cast<int>(*pid);
}

bool StartAndConfirm(const std::vector<std::string>& arguments,
                     std::chrono::milliseconds patience) {
    const std::optional<int> pid = StartChild(arguments, ChildPlace::OwnSession);
    if (!pid)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(*pid, &status, WNOHANG);
        if (ended == *pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR)
            return true; // cannot be told: it started
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still running: it has taken the file, as a word processor that opens it does.
    reapInBackground(*pid);
    return true;
}

#else

// Windows: without Word's automation server the embedded word processor's document is opened
// with the program the shell has for .docx (Word itself, LibreOffice...), as a double click
// would; no command line of ours is made.
namespace {

bool openWithShell(const fs::path& file) {
    // The shell may start the program through COM; the thread's apartment must be entered.
    const HRESULT entered =
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", file.c_str(), nullptr,
                                           file.parent_path().c_str(), SW_SHOWNORMAL);
    if (SUCCEEDED(entered))
        CoUninitialize();
    // Values above 32 mean success.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

// "Examen-20261223-213000.docx", then "Examen-20261223-213000-2.docx" and on.
std::wstring keptName(std::time_t when, int attempt) {
    std::tm local{};
    localtime_s(&local, &when);
    wchar_t stamp[32];
    std::wcsftime(stamp, 32, L"%Y%m%d-%H%M%S", &local);
    std::wstring name = L"Examen-";
    name += stamp;
    if (attempt > 1)
        name += L"-" + std::to_wstring(attempt);
    return name + L".docx";
}

} // namespace

fs::path TemporaryParent() {
    std::error_code ec;
    return fs::temp_directory_path(ec);
}

std::optional<fs::path> CreatePrivateTemporaryFolder(std::error_code& why) {
    // The temporary folder of a Windows account lies in its own profile, which only the user
    // (and administrators) may enter; a folder made in it inherits that.
    const fs::path parent = TemporaryParent();
    if (parent.empty()) {
        why = std::make_error_code(std::errc::no_such_file_or_directory);
        return std::nullopt;
    }
    static constexpr wchar_t Letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, 35);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = L"quorvane-";
        for (int i = 0; i < 6; ++i)
            name += Letters[pick(random)];
        const fs::path folder = parent / name;
        // Made exclusively: an existing folder or file of that name is never taken over.
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) {
            why = std::error_code(int(error), std::system_category());
            return std::nullopt;
        }
    }
    why = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

std::optional<fs::path> KeepDocument(const fs::path& file, const fs::path& folder,
                                     std::time_t when) {
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const fs::path target = folder / keptName(when, attempt);
        // Fails when the name is taken: an existing file is never touched.
        if (CopyFileW(file.c_str(), target.c_str(), TRUE))
            return target;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    return std::nullopt;
}

std::size_t RemoveStaleTemporaryFolders(const fs::path& parent, std::time_t olderThan) {
    // "quorvane-" and six lowercase letters or digits, as CreatePrivateTemporaryFolder names them.
    const auto ours = [](const std::wstring& name) {
        constexpr std::wstring_view Prefix = L"quorvane-";
        if (name.size() != Prefix.size() + 6 || !name.starts_with(Prefix))
            return false;
        return std::all_of(name.begin() + Prefix.size(), name.end(), [](wchar_t c) {
            return (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
        });
    };
    std::size_t removed = 0;
    std::error_code ec;
    fs::directory_iterator it(parent, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& folder = it->path();
        WIN32_FILE_ATTRIBUTE_DATA info{};
        // A link or junction of that name (a reparse point) is never followed.
        if (!ours(folder.filename().wstring()) ||
            !GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &info) ||
            !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        // 100-nanosecond steps since 1601 to seconds since 1970.
        const ULONGLONG written = (ULONGLONG(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                  info.ftLastWriteTime.dwLowDateTime;
        const std::time_t when = std::time_t((written - 116444736000000000ULL) / 10000000ULL);
        if (when >= olderThan)
            continue;
        std::error_code removeError;
        if (fs::remove_all(folder, removeError) > 0 && !removeError)
            ++removed;
    }
    return removed;
}

std::optional<fs::path> FindProgram(std::string_view, std::string_view) {
    return std::nullopt;
}

std::optional<int> StartDetached(const std::vector<std::string>&) {
    return std::nullopt;
}

bool StartAndConfirm(const std::vector<std::string>&, std::chrono::milliseconds) {
    return false;
}

#endif

} // namespace wordprocessor
