#include "text/system_paths.h"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
/// A known folder of the user's; empty when the system names none.
fs::path knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    fs::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path != nullptr)
        folder = fs::path(std::wstring(path));
    CoTaskMemFree(path);
    return folder;
}
#else
bool isFolder(const char* path) {
    std::error_code ec;
    return path != nullptr && path[0] == '/' && fs::is_directory(path, ec);
}

/// The value of XDG_DOCUMENTS_DIR in the text of a user-dirs file: a line
/// XDG_DOCUMENTS_DIR="$HOME/Documentos" or XDG_DOCUMENTS_DIR="/an/absolute/path", backslash
/// escaping the next character, as xdg-user-dirs writes it. Any other form is not taken, as
/// the desktop's own readers do not take it; the last line that names the folder wins.
std::optional<fs::path> documentsFromUserDirs(const std::string& text, const fs::path& home) {
    constexpr std::string_view Key = "XDG_DOCUMENTS_DIR";
    std::optional<fs::path> found;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.starts_with(Key))
            continue;
        line.remove_prefix(Key.size());
        if (!line.starts_with("=\""))
            continue;
        line.remove_prefix(2);
        std::string value;
        bool closed = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (!closed)
            continue;
        constexpr std::string_view HomeVariable = "$HOME";
        if (value == HomeVariable || value == "$HOME/") {
            found = home;
        } else if (value.starts_with("$HOME/")) {
            found = home / PathFromUtf8(std::string_view(value).substr(HomeVariable.size() + 1));
        } else if (value.starts_with('/')) {
            found = PathFromUtf8(value);
        }
    }
    return found;
}

/// The text of a small file; none when it cannot be read. A user-dirs file is a few lines, so
/// anything past the first 64 KiB is not looked at.
std::optional<std::string> readSmallFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(64 * 1024, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(std::size_t(in.gcount()));
    return text;
}
#endif

} // namespace

fs::path PathFromUtf8(std::string_view utf8) {
    // On POSIX the bytes are taken as they are; on Windows they are converted to UTF-16.
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8FromPath(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::optional<fs::path> HomeFolder() {
#ifdef _WIN32
    const fs::path profile = knownFolder(FOLDERID_Profile);
    std::error_code ec;
    if (!profile.empty() && fs::is_directory(profile, ec))
        return profile;
    return std::nullopt;
#else
    // $HOME as the shell and xdg-user-dir take it, also when it names no folder (then nothing
    // can be made there, and the callers say so), unless it is no absolute path at all.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return fs::path(home);
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && isFolder(found->pw_dir))
        return fs::path(found->pw_dir);
    return std::nullopt;
#endif
}

fs::path DocumentsFolder() {
#ifdef _WIN32
    return knownFolder(FOLDERID_Documents);
#else
    const std::optional<fs::path> home = HomeFolder();
    if (!home)
        return {};
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        config = fs::path(xdg);
    else
        config = *home / ".config";
    if (const std::optional<std::string> text = readSmallFile(config / "user-dirs.dirs"))
        if (std::optional<fs::path> documents = documentsFromUserDirs(*text, *home))
            return std::move(*documents);
    return *home;
#endif
}
