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

/// A file name stem from a source's name: letters, digits, "-" and "_" kept, every other run of
/// characters one "-", at most 40 bytes; "pregunta" when nothing is left.
std::string FileStemFrom(std::string_view name);
