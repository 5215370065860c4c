#include "text/safe_file.h"

#include "text/text_encoding.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <type_traits>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using NativeName = fs::path::string_type;
using NativeChar = fs::path::value_type;

std::string EncodeLines(std::span<const std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return EncodeText(text);
}

namespace {

// Bytes gathered before a write to the file: few system calls for many small pieces.
constexpr std::size_t BufferSize = 64 * 1024;

// A new file left by a killed save is stale once nobody has touched it for this long.
constexpr auto StaleAfter = std::chrono::hours(1);

constexpr std::size_t RandomDigits = 16;
constexpr std::size_t DigestDigits = 8;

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

bool isLowerHex(NativeChar c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

NativeName native(std::string_view ascii) {
    return NativeName(ascii.begin(), ascii.end());
}

// Whether a cut before this unit would split a character: a UTF-8 continuation byte, or the
// second half of a UTF-16 surrogate pair.
bool continuesACharacter(NativeChar c) {
    const auto unit = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<NativeChar>>(c));
    if constexpr (sizeof(NativeChar) == 1)
        return (unit & 0xC0) == 0x80;
    else
        return unit >= 0xDC00 && unit <= 0xDFFF;
}

// FNV-1a over the name's units: tells apart long names that share their first part.
std::string digestOf(const NativeName& name) {
    std::uint32_t hash = 2166136261u;
    for (const NativeChar c : name) {
        hash ^= static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<NativeChar>>(c));
        hash *= 16777619u;
    }
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    for (int shift = 28; shift >= 0; shift -= 4)
        out += Hex[(hash >> shift) & 0xF];
    return out;
}

// What every new file for this target starts with; RandomDigits hex digits and ".tmp" follow.
NativeName stemFor(const NativeName& name, std::size_t nameLimit) {
    const std::size_t tail = 1 + RandomDigits + 4; // "." RANDOM ".tmp"
    if (1 + name.size() + tail <= nameLimit)
        return native(".") + name;
    const std::size_t room =
        nameLimit > 1 + 1 + DigestDigits + tail ? nameLimit - (1 + 1 + DigestDigits + tail) : 0;
    std::size_t cut = std::min(room, name.size());
    while (cut > 0 && continuesACharacter(name[cut]))
        --cut;
    return native(".") + name.substr(0, cut) + native("~") + native(digestOf(name));
}

bool isTemporaryOf(const NativeName& entry, const NativeName& stem) {
    const std::size_t tail = 1 + RandomDigits + 4;
    if (entry.size() != stem.size() + tail || entry.compare(0, stem.size(), stem) != 0 ||
        entry[stem.size()] != '.' || entry.compare(entry.size() - 4, 4, native(".tmp")) != 0)
        return false;
    return std::all_of(entry.begin() + stem.size() + 1, entry.end() - 4, isLowerHex);
}

fs::path folderOf(const fs::path& target) {
    fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Hidden new files of earlier saves of the same target, killed before their rename, left alone
// until nobody has touched them for a while: a save under way in another process keeps its own.
void removeStaleTemporaries(const fs::path& folder, const NativeName& stem) {
    std::error_code ec;
    const auto before = fs::file_time_type::clock::now() - StaleAfter;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (!isTemporaryOf(it->path().filename().native(), stem))
            continue;
        std::error_code entryError;
        if (!fs::is_regular_file(it->symlink_status(entryError)) || entryError)
            continue;
        const auto touched = fs::last_write_time(it->path(), entryError);
        if (!entryError && touched < before)
            fs::remove(it->path(), entryError);
    }
}

// The new files the signal handler removes. A fixed table, since a handler may not allocate;
// a replacement that finds no free place is written all the same, only not removed on a signal.
constexpr int SlotCount = 8;
constexpr std::size_t SlotPathSize = 4096;
enum SlotState : int { Free, Filling, Ready };
struct Slot {
    std::atomic<int> state{Free};
    NativeChar path[SlotPathSize];
};
Slot g_slots[SlotCount];

int registerTemporary(const fs::path& temporary) {
    const NativeName& name = temporary.native();
    if (name.size() >= SlotPathSize)
        return -1;
    for (int i = 0; i < SlotCount; ++i) {
        int expected = Free;
        if (g_slots[i].state.compare_exchange_strong(expected, Filling)) {
            std::copy(name.begin(), name.end(), g_slots[i].path);
            g_slots[i].path[name.size()] = 0;
            g_slots[i].state.store(Ready);
            return i;
        }
    }
    return -1;
}

void unregisterTemporary(int slot) {
    if (slot >= 0)
        g_slots[slot].state.store(Free);
}

#ifdef _WIN32

std::error_code lastError() {
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

std::size_t nameLimitOf(const fs::path&) {
    return 255; // UTF-16 units in a name, on every file system Windows writes
}

int createExclusive(const fs::path& temporary, bool, int& error) {
    int fd = -1;
    error = _wsopen_s(&fd, temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                      _SH_DENYRW, _S_IREAD | _S_IWRITE);
    return error == 0 ? fd : -1;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const std::size_t piece = std::min<std::size_t>(size - done, 1 << 30);
        const int n = _write(fd, data + done, static_cast<unsigned>(piece));
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

int flushFile(int fd) {
    return _commit(fd);
}

int closeFile(int fd) {
    return _close(fd);
}

void removeFile(const fs::path& file) {
    _wremove(file.c_str());
}

void flushFolder(const fs::path&) {
    // MoveFileExW's MOVEFILE_WRITE_THROUGH already waits for the rename to reach the disk.
}

void removeOnSignal(int signal) {
    for (Slot& slot : g_slots)
        if (slot.state.load() == Ready)
            _wunlink(slot.path);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

#else

std::size_t nameLimitOf(const fs::path& folder) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? std::size_t(limit) : 255;
}

int createExclusive(const fs::path& temporary, bool replacing, int& error) {
    // A new file gets the usual rights of the user (0666 less the umask); a replaced one
    // gets the rights of the old file, set once the file is ours.
    const mode_t mode = replacing ? 0600 : 0666;
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    error = fd < 0 ? errno : 0;
    return fd;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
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

int flushFile(int fd) {
    return ::fsync(fd);
}

int closeFile(int fd) {
    return ::close(fd);
}

void removeFile(const fs::path& file) {
    ::unlink(file.c_str());
}

// Makes the rename itself durable; a failure here no longer puts the data at risk.
void flushFolder(const fs::path& folder) {
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

void removeOnSignal(int signal) {
    const int savedErrno = errno;
    for (Slot& slot : g_slots)
        if (slot.state.load() == Ready)
            ::unlink(slot.path);
    errno = savedErrno;
    // The action was reset to the default on entry; raised again, the signal ends the process
    // once this handler returns.
    ::raise(signal);
}

// Whether the rights bits let this process write the file. Root passes every check of access(),
// so the bits decide: a file nobody may write is read-only for root too.
bool writableByRights(const struct stat& st) {
    const uid_t user = ::geteuid();
    if (user == 0)
        return (st.st_mode & 0222) != 0;
    if (user == st.st_uid)
        return (st.st_mode & S_IWUSR) != 0;
    bool inGroup = ::getegid() == st.st_gid;
    if (!inGroup) {
        const int count = ::getgroups(0, nullptr);
        if (count > 0) {
            std::vector<gid_t> groups(static_cast<std::size_t>(count));
            const int got = ::getgroups(count, groups.data());
            inGroup = got > 0 && std::find(groups.begin(), groups.begin() + got, st.st_gid) !=
                                     groups.begin() + got;
        }
    }
    return (st.st_mode & (inGroup ? S_IWGRP : S_IWOTH)) != 0;
}

#endif

std::error_code errnoCode(int error) {
    return std::error_code(error, std::generic_category());
}

} // namespace

ReplacementFile::ReplacementFile(const fs::path& path) : m_target(path) {
    m_buffer.reserve(BufferSize);
    bool exists = false;

#ifdef _WIN32
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        const fs::file_status pointed = fs::status(path, ec);
        if (ec || !fs::exists(pointed)) {
            fail(FileProblem::LinkToNothing, ec);
            return;
        }
        m_target = fs::canonical(path, ec);
        if (ec) {
            fail(FileProblem::UnfollowableLink, ec);
            return;
        }
    }
    const fs::file_status status = fs::status(m_target, ec);
    exists = fs::exists(status);
    if (exists && fs::is_directory(status)) {
        fail(FileProblem::Folder, std::make_error_code(std::errc::is_a_directory));
        return;
    }
    if (exists && !fs::is_regular_file(status)) {
        fail(FileProblem::NotRegularFile);
        return;
    }
    const DWORD attributes = GetFileAttributesW(m_target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        fail(FileProblem::ReadOnly, std::make_error_code(std::errc::permission_denied));
        return;
    }
#else
    struct stat old {};
    if (::lstat(path.c_str(), &old) == 0 && S_ISLNK(old.st_mode)) {
        // Writing through a symbolic link replaces the file it points to, as a plain write
        // would; a link to nothing is refused rather than replaced by a file of its own.
        if (::stat(path.c_str(), &old) != 0) {
            const int error = errno;
            fail(error == ELOOP    ? FileProblem::LinkLoop
                 : error == ENOENT ? FileProblem::LinkToNothing
                                   : FileProblem::UnfollowableLink,
                 errnoCode(error));
            return;
        }
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            const int error = errno;
            fail(FileProblem::UnfollowableLink, errnoCode(error));
            return;
        }
        m_target = resolved;
        std::free(resolved);
    }
    if (::stat(m_target.c_str(), &old) == 0) {
        exists = true;
        if (S_ISDIR(old.st_mode)) {
            fail(FileProblem::Folder, errnoCode(EISDIR));
            return;
        }
        // A device, a FIFO or a socket would be replaced by a plain file, not written.
        if (!S_ISREG(old.st_mode)) {
            fail(FileProblem::NotRegularFile);
            return;
        }
        // A read-only file is left alone: its owner made it so, and Windows refuses to replace
        // it.
        if (!writableByRights(old)) {
            fail(FileProblem::ReadOnly, errnoCode(EACCES));
            return;
        }
    }
#endif

    const fs::path folder = folderOf(m_target);
#ifndef _WIN32
    // Root passes the system's own check of a folder's rights; the rights bits decide for root
    // as they do for a read-only file, so that a folder nobody may write is left alone.
    if (struct stat folderStat{}; ::geteuid() == 0 && ::stat(folder.c_str(), &folderStat) == 0 &&
                                  !writableByRights(folderStat)) {
        fail(FileProblem::CannotCreate, errnoCode(EACCES));
        return;
    }
#endif
    const NativeName name = m_target.filename().native();
    const std::size_t limit = nameLimitOf(folder);
    removeStaleTemporaries(folder, stemFor(name, limit));

    int openError = 0;
    for (int attempt = 0; attempt < 8 && m_fd < 0; ++attempt) {
        m_temporary = folder / ReplacementFileName(name, limit, randomSuffix());
        // Registered before it exists, so that no signal finds the new file unregistered.
        m_slot = registerTemporary(m_temporary);
        m_fd = createExclusive(m_temporary, exists, openError);
        if (m_fd < 0) {
            unregisterTemporary(m_slot);
            m_slot = -1;
            if (openError != EEXIST)
                break;
        }
    }
    if (m_fd < 0) {
        m_temporary.clear();
        fail(FileProblem::CannotCreate, errnoCode(openError));
        return;
    }
#ifndef _WIN32
    if (exists && ::fchmod(m_fd, old.st_mode & 07777) != 0)
        fail(FileProblem::CannotSetRights, errnoCode(errno));
#endif
}

ReplacementFile::~ReplacementFile() {
    discard();
}

bool ReplacementFile::fail(FileProblem problem, std::error_code code) {
    if (ok())
        m_failure = ReplaceResult{false, problem, code};
    return false;
}

void ReplacementFile::discard() {
    if (m_fd >= 0) {
        closeFile(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        removeFile(m_temporary);
        m_temporary.clear();
    }
    unregisterTemporary(m_slot);
    m_slot = -1;
    m_buffer = std::string();
}

bool ReplacementFile::flushBuffer() {
    if (!m_buffer.empty() && !writeAll(m_fd, m_buffer.data(), m_buffer.size())) {
        const int error = errno;
        return fail(FileProblem::CannotWrite, errnoCode(error));
    }
    m_buffer.clear();
    return true;
}

bool ReplacementFile::write(std::string_view bytes) {
    if (m_done)
        return fail(FileProblem::AlreadyWritten);
    if (!ok())
        return false;
    if (m_buffer.size() + bytes.size() <= BufferSize) {
        m_buffer.append(bytes);
        return true;
    }
    if (!flushBuffer())
        return false;
    if (bytes.size() < BufferSize) {
        m_buffer.append(bytes);
        return true;
    }
    if (!writeAll(m_fd, bytes.data(), bytes.size())) {
        const int error = errno;
        return fail(FileProblem::CannotWrite, errnoCode(error));
    }
    return true;
}

ReplaceResult ReplacementFile::commit() {
    if (m_done)
        fail(FileProblem::AlreadyWritten);
    m_done = true;
    if (ok())
        flushBuffer();
    if (ok() && flushFile(m_fd) != 0)
        fail(FileProblem::CannotFlush, errnoCode(errno));
    if (m_fd >= 0) {
        const int closed = closeFile(m_fd);
        const int error = errno;
        m_fd = -1;
        if (closed != 0)
            fail(FileProblem::CannotClose, errnoCode(error));
    }
    if (ok()) {
#ifdef _WIN32
        if (!MoveFileExW(m_temporary.c_str(), m_target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            fail(FileProblem::CannotReplace, lastError());
#else
        if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
            fail(FileProblem::CannotReplace, errnoCode(errno));
#endif
    }
    if (!ok()) {
        discard();
        return m_failure;
    }
    m_temporary.clear(); // it is the target now
    discard();
    flushFolder(folderOf(m_target));
    return ReplaceResult{true, FileProblem::None, {}};
}

ReplaceResult ReplaceFileSafely(const fs::path& path, std::string_view bytes) {
    ReplacementFile file(path);
    file.write(bytes);
    return file.commit();
}

void RemoveReplacementFilesOnSignals() {
#ifdef _WIN32
    for (const int signal : {SIGTERM, SIGINT}) {
#else
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
#endif
#ifdef _WIN32
        if (std::signal(signal, removeOnSignal) == SIG_IGN)
            std::signal(signal, SIG_IGN);
#else
        struct sigaction action {};
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        action.sa_handler = removeOnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
#endif
    }
}

namespace {

NativeName hiddenNewFileStart(std::string_view prefix) {
    return native(".") + native(prefix) + native("-");
}

bool isHiddenNewFile(const NativeName& entry, const NativeName& start) {
    return entry.size() == start.size() + RandomDigits + 4 &&
           entry.compare(0, start.size(), start) == 0 &&
           entry.compare(entry.size() - 4, 4, native(".tmp")) == 0 &&
           std::all_of(entry.begin() + start.size(), entry.end() - 4, isLowerHex);
}

bool untouchedForLong(const fs::path& file) {
    std::error_code ec;
    const auto touched = fs::last_write_time(file, ec);
    return !ec && touched < fs::file_time_type::clock::now() - StaleAfter;
}

// A hidden new file that no process holds: its writer was killed. Removed only while it is the
// file that was looked at, so that a name taken over meanwhile is left alone.
void removeIfAbandoned(const fs::path& file) {
#ifdef _WIN32
    if (untouchedForLong(file)) {
        std::error_code ec;
        fs::remove(file, ec);
    }
#else
    struct stat named {};
    if (::lstat(file.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat opened {};
        const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
                          opened.st_ino == named.st_ino;
        if (same && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat again {};
            if (::lstat(file.c_str(), &again) == 0 && again.st_dev == opened.st_dev &&
                again.st_ino == opened.st_ino)
                ::unlink(file.c_str());
            ::close(fd);
            return;
        }
        const int error = errno;
        ::close(fd);
        if (!same || error == EWOULDBLOCK)
            return; // a run under way holds it
    }
    // No lock to ask (a file system without them, or a file we may not read): by its age.
    if (untouchedForLong(file))
        ::unlink(file.c_str());
#endif
}

} // namespace

HiddenNewFile::HiddenNewFile(const fs::path& folder, std::string_view prefix) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        m_path = folder / (hiddenNewFileStart(prefix) + native(randomSuffix()) + native(".tmp"));
        // Registered before it exists, so that no signal finds it unregistered.
        m_slot = registerTemporary(m_path);
        int error = 0;
        m_fd = createExclusive(m_path, false, error);
        if (m_fd < 0) {
            unregisterTemporary(m_slot);
            m_slot = -1;
            if (error == EEXIST)
                continue;
            m_cause = errnoCode(error);
            m_path.clear();
            return;
        }
#ifndef _WIN32
        // Locked at once. A cleaner that opened it before the lock may have found it free and
        // removed it: then it is gone, and a new name is taken.
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat status {};
        if (::fstat(m_fd, &status) == 0 && status.st_nlink == 0) {
            ::close(m_fd);
            m_fd = -1;
            unregisterTemporary(m_slot);
            m_slot = -1;
            continue;
        }
#endif
        return;
    }
    m_cause = errnoCode(EEXIST);
    m_path.clear();
}

HiddenNewFile::~HiddenNewFile() {
    release();
}

void HiddenNewFile::release() {
    if (!m_path.empty())
        removeFile(m_path);
    m_path.clear();
    if (m_fd >= 0)
        closeFile(m_fd);
    m_fd = -1;
    unregisterTemporary(m_slot);
    m_slot = -1;
}

bool HiddenNewFile::writeAndFlush(std::string_view bytes) {
    if (!ok())
        return false;
    if (m_fd < 0) {
        m_cause = errnoCode(EBADF);
        return false;
    }
    if (!writeAll(m_fd, bytes.data(), bytes.size()) || flushFile(m_fd) != 0) {
        m_cause = errnoCode(errno);
        return false;
    }
#ifdef _WIN32
    // Windows renames no file that is open.
    if (closeFile(m_fd) != 0) {
        m_fd = -1;
        m_cause = errnoCode(errno);
        return false;
    }
    m_fd = -1;
#endif
    return true;
}

void HiddenNewFile::kept() {
    m_path.clear();
    release();
}

void RemoveAbandonedHiddenFiles(const fs::path& folder, std::string_view prefix) {
    const NativeName start = hiddenNewFileStart(prefix);
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (isHiddenNewFile(it->path().filename().native(), start))
            found.push_back(it->path());
    for (const fs::path& file : found)
        removeIfAbandoned(file);
}

void FlushFolder(const fs::path& folder) {
    flushFolder(folder);
}

NativeName ReplacementFileName(const NativeName& name, std::size_t nameLimit,
                               std::string_view random) {
    return stemFor(name, nameLimit) + native(".") + native(random) + native(".tmp");
}

PlacedFile MoveWithoutReplacing(const fs::path& from, const fs::path& to, int& error) {
#ifdef _WIN32
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return PlacedFile::Done;
    const DWORD code = GetLastError();
    error = static_cast<int>(code);
    return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS ? PlacedFile::NameTaken
                                                                     : PlacedFile::Failed;
#else
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return PlacedFile::Done;
    if (errno == EEXIST)
        return PlacedFile::NameTaken;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        error = errno;
        return PlacedFile::Failed;
    }
#endif
    // A file system without an exclusive rename: a hard link fails on a taken name as well.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return PlacedFile::Done;
    }
    if (errno == EEXIST)
        return PlacedFile::NameTaken;
    // No hard links either (FAT): check, then rename, which leaves only a short window.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec)))
        return PlacedFile::NameTaken;
    if (::rename(from.c_str(), to.c_str()) == 0)
        return PlacedFile::Done;
    error = errno;
    return PlacedFile::Failed;
#endif
}
