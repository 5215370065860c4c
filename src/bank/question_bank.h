#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ProgramFolder;

/// The bare file names (UTF-8) of a group's question files, sorted without regard to case.
using QuestionFileList = std::vector<std::string>;

inline constexpr int MaxStoredAnswers = 26;

/// The group names: the subfolders of the question bank, sorted without regard to case.
/// Empty when the bank cannot be listed.
std::vector<std::string> ListGroups(const ProgramFolder& folder);

/// The plain, not hidden files of a group's folder, sorted without regard to case.
/// Empty when the folder cannot be listed.
QuestionFileList ListQuestionFiles(const ProgramFolder& folder, std::string_view group);

struct QuestionFileContent {
    std::string questionText;              ///< line 3, or the last line read when shorter
    std::vector<std::string> answerLines;  ///< the first 26 answer lines, in file order
    long long answerLineCount = 0;         ///< every answer line read; may exceed 26
};

/// Reads a question file. A file that cannot be opened gives empty text and no answers.
QuestionFileContent ReadQuestionFile(const std::filesystem::path& path);

struct QuestionCountList {
    std::vector<std::string> entries;         ///< one per line, at least one
    std::optional<std::int16_t> defaultCount; ///< entry 0 as a number; none when it is not one
};

/// Reads the question count list. A missing or unreadable file gives "10", "20", "30" and 10.
QuestionCountList ReadQuestionCountList(const ProgramFolder& folder);

/// The default count: the whole entry as a number (blanks around it allowed), rounded half to
/// even; none when it is not a number or lies outside the 16-bit range.
std::optional<std::int16_t> CountFromDefaultEntry(std::string_view entry);

/// The count of a chosen entry: the number the text begins with, rounded half to even
/// ("10 preguntas" gives 10, "" gives 0); none when it lies outside the 16-bit range.
std::optional<std::int16_t> CountFromChosenEntry(std::string_view entry);
