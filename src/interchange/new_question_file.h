#pragma once

#include "text/safe_file.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>

struct NewFileResult {
    std::filesystem::path path; ///< the file written; empty when none was
    std::string error;          ///< why not, in Spanish, when none was
    std::error_code cause;      ///< the system's reason, when it gave one, to follow the error
};

/// The new question files of one import into one folder, each named `stem` + "-" + a number of
/// four digits or more + ".txt", the first free number from 1 on, in the order written. The
/// folder is listed once, when this is made, and the names are then taken in memory; what an
/// earlier import that was killed left there is removed then too. An existing file is never
/// replaced, even one that appears while this runs: each file's bytes go to a hidden file first
/// (flushed to disk), which is then given the free name in one step that fails when the name is
/// taken. The folder's entries are flushed to disk once, when this is destroyed.
class NewNumberedFiles {
public:
    NewNumberedFiles(const std::filesystem::path& folder, std::string_view stem);
    ~NewNumberedFiles();
    NewNumberedFiles(const NewNumberedFiles&) = delete;
    NewNumberedFiles& operator=(const NewNumberedFiles&) = delete;

    /// Writes `bytes` whole into the next new file. On failure nothing is left in the folder.
    NewFileResult write(std::string_view bytes);

private:
    std::filesystem::path m_folder;
    std::string m_stem;
    int m_number = 1;
    std::unordered_set<std::filesystem::path::string_type> m_taken;
    bool m_wrote = false;
};

/// The prefix of the hidden files of NewNumberedFiles (HiddenNewFile).
inline constexpr std::string_view NewQuestionFilePrefix = "quorvane-banco";

/// A file name stem from a source's name: letters, digits, "-" and "_" kept, every other run of
/// characters one "-", at most 40 bytes; "pregunta" when nothing is left.
std::string FileStemFrom(std::string_view name);
