#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "text/spanish_reasons.h"

/// The bytes of a text file holding these lines (UTF-8), each followed by CR LF, encoded by
/// the rule of EncodeText.
std::string EncodeLines(std::span<const std::string> lines);

struct ReplaceResult {
    bool replaced = false;
    FileProblem problem = FileProblem::None; ///< why not, when not replaced
    std::error_code cause; ///< the system's reason, when one made it fail (errno values)
};

/// A file that replaces the one at a path once it is whole. The bytes go to a new file beside the
/// target; commit() flushes it to disk, renames it over the target and flushes the folder, so the
/// target holds either all its old bytes or all the new ones, whatever happens in between.
/// Destroyed without a successful commit, the new file is removed and the target is untouched.
///
/// Only a regular file, or a missing one, is ever replaced. A symbolic link is written through to
/// its regular file; a link that points nowhere or round in a loop is refused, as are a folder,
/// a device, a FIFO or a socket, a read-only file (by its rights bits, so also for root; it is
/// left alone, as Windows does), and a folder that is missing or not writable (for root too, by
/// its rights bits: a folder nobody may write is left alone as a read-only file is). A replaced
/// file keeps its rights; a new one gets 0666 less the umask.
///
/// The new file's name is hidden, random, created exclusively and short enough for the folder
/// even beside a name of the longest length. Hidden new files of earlier saves of the same target
/// that nobody touched for an hour (a save that was killed) are removed on the way.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::filesystem::path& path);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    /// Adds bytes at the end of the new file. False once anything has failed, here or before
    /// (the reason comes back from commit()); the bytes are then dropped.
    bool write(std::string_view bytes);

    /// Makes the new file the target. Called once; later calls and writes fail.
    ReplaceResult commit();

    /// Whether everything so far has worked.
    bool ok() const { return m_failure.problem == FileProblem::None; }

    /// The file that will be replaced: the path given, or the file its link points to.
    const std::filesystem::path& target() const { return m_target; }

private:
    bool fail(FileProblem problem, std::error_code cause = {});
    bool flushBuffer();
    void discard();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    int m_fd = -1;
    int m_slot = -1; ///< the place of m_temporary among those the signal handler removes
    bool m_done = false;
    std::string m_buffer;
    ReplaceResult m_failure;
};

/// Replaces the file at `path` with `bytes` through a ReplacementFile.
ReplaceResult ReplaceFileSafely(const std::filesystem::path& path, std::string_view bytes);

/// A new file that a program writes hidden in a folder and then gives a name of its own (a new
/// question file): ".PREFIX-RANDOM.tmp", RANDOM 16 hex digits. From the moment it exists until
/// it is kept, a signal of RemoveReplacementFilesOnSignals removes it, and so does the
/// destructor. While it is open it is locked (POSIX), so that RemoveAbandonedHiddenFiles of a
/// later run can tell a file that a killed run left from one that a run under way is writing.
class HiddenNewFile {
public:
    HiddenNewFile(const std::filesystem::path& folder, std::string_view prefix);
    ~HiddenNewFile();
    HiddenNewFile(const HiddenNewFile&) = delete;
    HiddenNewFile& operator=(const HiddenNewFile&) = delete;

    /// Writes `bytes` whole and flushes them to disk; false with the reason in cause().
    bool writeAndFlush(std::string_view bytes);

    /// Says that the file has been given its own name (renamed or linked away): from now on it
    /// is neither removed by a signal nor by the destructor, and its lock is let go.
    void kept();

    bool ok() const { return !m_cause; }
    /// The system's reason for the first failure (errno values), empty when none.
    const std::error_code& cause() const { return m_cause; }
    const std::filesystem::path& path() const { return m_path; }

private:
    void release();

    std::filesystem::path m_path;
    int m_fd = -1;
    int m_slot = -1;
    std::error_code m_cause;
};

/// Removes the hidden files ".PREFIX-RANDOM.tmp" of HiddenNewFile from `folder` that no running
/// program holds any more: those that a killed run left behind. A file under way in another
/// process is locked and stays (POSIX); where the file system has no locks, and on Windows,
/// only those nobody touched for an hour are removed. One listing of the folder.
void RemoveAbandonedHiddenFiles(const std::filesystem::path& folder, std::string_view prefix);

enum class PlacedFile { Done, NameTaken, Failed };

/// Gives the file `from` the name `to` in one step that fails when `to` is taken (by a file, a
/// folder or a link, even one to nothing), so that a file that appeared a moment before is never
/// replaced: an exclusive rename where the file system has one, else a hard link, else (FAT) a
/// check just before the rename. `error` is the system's code when it fails.
PlacedFile MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                                int& error);

/// Makes the renames into a folder durable (POSIX; Windows renames write through already).
void FlushFolder(const std::filesystem::path& folder);

/// From now on SIGTERM, SIGINT and SIGHUP first remove the new files of replacements under way
/// and the hidden new files not yet kept, then end the process as the signal would have. A signal
/// the process ignores stays ignored. For a program's main; the handler only unlinks, which is safe
/// in a signal handler.
void RemoveReplacementFilesOnSignals();

/// The name of the hidden new file for a target named `name` in a folder whose names may be at
/// most `nameLimit` long, with `random` (16 hex digits) making it unique. A name that leaves room
/// is kept whole: ".NAME.RANDOM.tmp"; a longer one is cut at a character and tagged with a digest
/// of the whole name: ".NAM~DIGEST.RANDOM.tmp". For tests.
std::filesystem::path::string_type
ReplacementFileName(const std::filesystem::path::string_type& name, std::size_t nameLimit,
                    std::string_view random);
