#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

class ProgramFolder;

/// The bare file names (UTF-8) of a group's question files, sorted by ListingOrderLess.
using QuestionFileList = std::vector<std::string>;

inline constexpr int MaxStoredAnswers = 26;

/// The group names: the visible subfolders of the question bank, sorted without regard to case
/// (ListingOrderLess). A symbolic link to a folder is a group; hidden folders (a dot-name on
/// POSIX, the hidden or system attribute on Windows) are not. Empty when the bank cannot be listed.
std::vector<std::string> ListGroups(const ProgramFolder& folder);

/// The plain, not hidden files of a group's folder, sorted without regard to case. A symbolic link
/// to a regular file is a file; a dangling link, a folder, a pipe or a device is not. Empty when
/// the folder cannot be listed, and for a name that is no single folder of the bank ("", "..", a
/// name with a separator), so that no files of another folder are ever listed.
QuestionFileList ListQuestionFiles(const ProgramFolder& folder, std::string_view group);

/// A group's name as a list shows it: between «» when it begins or ends with a blank, a tab or a
/// no-break space, so that "Historia " is not taken for "Historia"; else as it is. The name is
/// UTF-8 (decode a folder's bytes first).
std::string VisibleGroupName(std::string_view name);

inline constexpr std::size_t MaxQuestionFileBytes = 1 << 20;

struct QuestionFileContent {
    std::string questionText;             ///< line 3, or the last line read when shorter
    std::vector<std::string> answerLines; ///< the first 26 answer lines, in file order
    long long answerLineCount = 0;        ///< every answer line read; may exceed 26
    bool cut = false;    ///< text was left out: the file or one of the lines read was too long
    bool opened = false; ///< false: missing, unreadable or not a regular file
    std::error_code openError;    ///< why it could not be opened (LineReader::open)
    bool hasQuestionLine = false; ///< the file has a third line, the question's
};

/// Reads a question file: lines 1 and 2 ignored, line 3 the question, every further line an
/// answer. Three reads go into one holder and a read past the end leaves it, so a file of one or
/// two lines gives its last line as the question, and an empty file an empty one. Lines after the
/// 26th answer are counted without being kept. Only the first MaxQuestionFileBytes of the file
/// are read, and of each line its first LineReader::MaxLineBytes, so that no file can fill the
/// memory; `cut` says so. A file that cannot be opened (missing, unreadable, not a regular file)
/// gives empty text and no answers, `opened` false and the reason in `openError`.
QuestionFileContent ReadQuestionFile(const std::filesystem::path& path);

/// As ReadQuestionFile, with every kept answer line preceded by `answerPrefix` (the question text
/// is not); lets a caller that shows the lines with a lead-in build each one once.
QuestionFileContent ReadQuestionFile(const std::filesystem::path& path,
                                     std::string_view answerPrefix);

struct QuestionCountList {
    std::vector<std::string> entries;         ///< one per line, at least one
    std::optional<std::int16_t> defaultCount; ///< entry 0 as a number; none when it is not one
    bool cut = false; ///< the file held more than its first MaxListLines lines or MaxListBytes
};

/// Reads the question count list: every line an entry, unchanged; entry 0 is always there (an
/// empty file gives one empty entry). A missing or unreadable file gives "10", "20", "30" and 10.
/// Only the first MaxListLines lines and MaxListBytes bytes are read (`cut` says so).
QuestionCountList ReadQuestionCountList(const ProgramFolder& folder);

/// The count that a program without screens takes from the list, and the entry it comes from.
struct UsableCount {
    std::size_t entry = 0;
    std::int16_t count = 0;
};

/// Entry 0 when its default count is 1 or more; else the first later entry whose chosen count
/// (CountFromChosenEntry) is 1 or more, as if the teacher had chosen it. None when no entry
/// gives a count of 1 or more ("diez", "-5", "40000", "0", an empty line).
std::optional<UsableCount> FirstUsableCount(const QuestionCountList& list);

/// The default count: the whole entry as a number (blanks and tabs around it allowed), rounded
/// half to even; none when it is not a number or lies outside the 16-bit range. A sign, a decimal
/// comma or point (the user's format is Spanish; both are taken, no thousands separator) and an
/// exponent (1E2) are allowed: " 7,5 " gives 8, "6.5" gives 6, "10 preguntas" gives none.
std::optional<std::int16_t> CountFromDefaultEntry(std::string_view entry);

/// The count of a chosen entry: the number the text begins with, rounded half to even
/// ("10 preguntas" gives 10, "7.5" gives 8, "" gives 0); none when it lies outside the 16-bit
/// range, so that the caller keeps its count. Blanks, tabs and line feeds are passed over wherever
/// they stand ("1 2" gives 12); a point is the only decimal separator; a sign and an exponent
/// (2E1) are read; the number ends at the first character that cannot continue it.
std::optional<std::int16_t> CountFromChosenEntry(std::string_view entry);

/// The count a user typed: a whole number from 1 to 32767 in plain digits, blanks and tabs
/// around it allowed (" 12 " gives 12); none for anything else ("0", "-3", "7.5", "40000",
/// "10 preguntas", ""), which the caller is to refuse rather than guess at.
std::optional<std::int16_t> CountFromTypedEntry(std::string_view entry);
