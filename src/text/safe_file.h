#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

/// The bytes of a text file holding these lines (UTF-8), each followed by CR LF, encoded by
/// the rule of EncodeText.
std::string EncodeLines(std::span<const std::string> lines);

struct ReplaceResult {
    bool replaced = false;
    std::string error;     ///< why not, when not replaced
    std::error_code cause; ///< the system's reason, when one made it fail (errno values)
};

/// Replaces the file at `path` with `bytes`: written to a new file beside it, flushed to disk,
/// then renamed over it. On any failure the old file stays as it was and the new one is removed.
/// The new file's name beside the target is random and created exclusively. A replaced file keeps
/// its rights; a new one gets 0666 less the umask. A symbolic link is written through to its file.
/// Fails with a reason when the folder is missing or not writable, the path is a folder, or the
/// old file is read-only (it is left alone, as Windows does).
ReplaceResult ReplaceFileSafely(const std::filesystem::path& path, std::string_view bytes);
