#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

struct NewFileResult {
    std::filesystem::path path; ///< the file written; empty when none was
    std::string error;          ///< why not, in Spanish, when none was
    std::error_code cause;      ///< the system's reason, when it gave one, to follow the error
};

/// Writes `bytes` whole into a new file of `folder` named `stem` + "-" + a number of four digits
/// or more + ".txt", the first number from `number` on whose name is free, and leaves `number`
/// after it. An existing file is never replaced, even one that appears while this runs: the
/// bytes go to a hidden file first (flushed to disk), which is then given the free name in one
/// step that fails when the name is taken. On failure nothing is left in the folder.
NewFileResult WriteNewNumberedFile(const std::filesystem::path& folder, std::string_view stem,
                                   std::string_view bytes, int& number);

enum class PlacedFile { Done, NameTaken, Failed };

/// Gives the file `from` the name `to` in one step that fails when `to` is taken (by a file, a
/// folder or a link, even one to nothing), so that a file that appeared a moment before is never
/// replaced: an exclusive rename where the file system has one, else a hard link, else (FAT) a
/// check just before the rename. `error` is the system's code when it fails.
PlacedFile MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                                int& error);

/// A file name stem from a source's name: letters, digits, "-" and "_" kept, every other run of
/// characters one "-", at most 40 bytes; "pregunta" when nothing is left.
std::string FileStemFrom(std::string_view name);
