#include "text/safe_file.h"

#include "text/text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

std::string EncodeLines(std::span<const std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return EncodeText(text);
}

namespace {

// A suffix nobody can guess, so that no one can prepare the temporary file in advance.
std::string randomSuffix() {
    std::random_device device;
    const std::uint64_t value = (std::uint64_t(device()) << 32) ^ device();
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    for (int shift = 60; shift >= 0; shift -= 4)
        out += Hex[(value >> shift) & 0xF];
    return out;
}

// Built by appending: GCC 12 warns falsely about "literal" + std::string&&.
std::string quoted(const fs::path& p) {
    // u8string, since on Windows string() throws for a name outside the ANSI code page.
    const std::u8string name = p.u8string();
    std::string out(1, '"');
    out.append(reinterpret_cast<const char*>(name.data()), name.size());
    out += '"';
    return out;
}

ReplaceResult failure(std::string text, std::error_code cause) {
    return ReplaceResult{false, std::move(text), cause};
}

ReplaceResult failure(std::string text, int errorNumber) {
    return failure(std::move(text), std::error_code(errorNumber, std::generic_category()));
}

fs::path folderOf(const fs::path& target) {
    fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Writing through a symbolic link replaces the file it points to, as a plain write would.
fs::path resolvedTarget(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        fs::path target = fs::weakly_canonical(path, ec);
        if (!ec)
            return target;
    }
    return path;
}

} // namespace

#ifdef _WIN32

namespace {

std::string lastErrorText(const char* what) {
    return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

} // namespace

ReplaceResult ReplaceFileSafely(const fs::path& path, std::string_view bytes) {
    const fs::path target = resolvedTarget(path);
    const fs::path folder = folderOf(target);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return failure("the file " + quoted(target) + " is read-only", EACCES);

    int fd = -1;
    fs::path temporary;
    int openError = 0;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = folder / fs::path(L"." + target.filename().wstring() + L"." +
                                      fs::path(randomSuffix()).wstring() + L".tmp");
        openError = _wsopen_s(&fd, temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                              _SH_DENYRW, _S_IREAD | _S_IWRITE);
        if (openError != 0) {
            fd = -1;
            if (openError != EEXIST)
                break;
        }
    }
    if (fd < 0)
        return failure("cannot create a file in the folder " + quoted(folder) + ": " +
                           std::strerror(openError),
                       openError);

    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const std::size_t piece = std::min<std::size_t>(bytes.size() - done, 1 << 30);
        const int n = _write(fd, bytes.data() + done, static_cast<unsigned>(piece));
        if (n <= 0)
            ok = false;
        else
            done += std::size_t(n);
    }
    std::string error;
    std::error_code cause;
    if (!ok) {
        cause = std::error_code(errno, std::generic_category());
        error = "cannot write " + quoted(temporary) + ": " + std::strerror(errno);
    }
    if (ok && _commit(fd) != 0) {
        ok = false;
        cause = std::error_code(errno, std::generic_category());
        error = "cannot flush " + quoted(temporary) + ": " + std::strerror(errno);
    }
    if (_close(fd) != 0 && ok) {
        ok = false;
        cause = std::error_code(errno, std::generic_category());
        error = "cannot close " + quoted(temporary) + ": " + std::strerror(errno);
    }
    if (ok && !MoveFileExW(temporary.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        cause = std::error_code(static_cast<int>(GetLastError()), std::system_category());
        error = lastErrorText(("cannot replace " + quoted(target)).c_str());
    }
    if (!ok) {
        _wremove(temporary.c_str());
        return failure(error, cause);
    }
    return ReplaceResult{true, {}, {}};
}

#else

namespace {

std::string errnoText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

} // namespace

ReplaceResult ReplaceFileSafely(const fs::path& path, std::string_view bytes) {
    const fs::path target = resolvedTarget(path);
    const fs::path folder = folderOf(target);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return failure("the path " + quoted(target) + " is a folder", EISDIR);
    // A read-only file is left alone: its owner made it so, and Windows refuses to replace it.
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        const int cause = errno;
        return failure(errnoText("the file " + quoted(target) + " cannot be written", cause),
                       cause);
    }

    int fd = -1;
    fs::path temporary;
    int openError = 0;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        std::string name(1, '.');
        name += target.filename().string();
        name += '.';
        name += randomSuffix();
        name += ".tmp";
        temporary = folder / name;
        // A new file gets the usual rights of the user (0666 less the umask); a replaced one
        // gets the rights of the old file, set below once the file is ours.
        const mode_t mode = exists ? 0600 : 0666;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        openError = errno;
        if (fd < 0 && openError != EEXIST)
            break;
    }
    if (fd < 0)
        return failure(errnoText("cannot create a file in the folder " + quoted(folder), openError),
                       openError);

    std::string error;
    int cause = 0;
    // Each failed step keeps the system's reason along with the text.
    const auto failed = [&](const std::string& what) {
        cause = errno;
        error = errnoText(what, cause);
    };
    if (!writeAll(fd, bytes))
        failed("cannot write " + quoted(temporary));
    else if (exists && ::fchmod(fd, old.st_mode & 07777) != 0)
        failed("cannot set the rights of " + quoted(temporary));
    else if (::fsync(fd) != 0)
        failed("cannot flush " + quoted(temporary));
    if (::close(fd) != 0 && error.empty())
        failed("cannot close " + quoted(temporary));
    if (error.empty() && ::rename(temporary.c_str(), target.c_str()) != 0)
        failed("cannot replace " + quoted(target));
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return failure(error, cause);
    }

    // Make the rename itself durable; a failure here no longer puts the data at risk.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return ReplaceResult{true, {}, {}};
}

#endif
