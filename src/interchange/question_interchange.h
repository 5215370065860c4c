#pragma once

#include "interchange/interchange_question.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

class ProgramFolder;

enum class SourceFormat { Gift, Aiken, Moodle };

/// "gift", "aiken", "moodle" (any case); none for another name.
std::optional<SourceFormat> SourceFormatNamed(std::string_view name);
/// "GIFT", "Aiken", "Moodle XML".
std::string_view SourceFormatTitle(SourceFormat format);

/// The largest source read; a bigger file is no question bank anyone typed or exported.
inline constexpr std::uintmax_t MaxSourceBytes = 64u << 20;
/// The largest Moodle XML source: it is read a question at a time, so that the export of a
/// whole large bank (110,000 questions are about 70 MB) comes back in.
inline constexpr std::uintmax_t MaxMoodleSourceBytes = 1024u << 20;

/// The limit for a source: MaxMoodleSourceBytes for Moodle XML, given or named by the extension
/// ".xml", else MaxSourceBytes.
std::uintmax_t SourceByteLimit(const std::filesystem::path& path,
                               std::optional<SourceFormat> format);

struct SourceBytes {
    std::string bytes;
    std::string error;     ///< why the file cannot be read, in Spanish; then no bytes
    std::error_code cause; ///< the system's reason, when it gave one, to follow the error
};

/// The bytes of a source file, read only when it is a regular file (never a pipe or device,
/// which could block) of at most `limit` bytes, checked again while reading, so that a file that
/// grows is cut off and refused as well.
SourceBytes ReadSourceFile(const std::filesystem::path& path,
                           std::uintmax_t limit = MaxSourceBytes);

/// The format of a source from its extension (.gift, .xml, .aiken), else from its content: XML
/// when it starts with "<", Aiken when a line starts with "ANSWER:", GIFT when it holds a "{".
/// None when nothing fits.
std::optional<SourceFormat> GuessSourceFormat(const std::filesystem::path& path,
                                              std::string_view bytes);

/// The questions of a source's bytes: GIFT and Aiken are decoded as the program reads its own
/// files (UTF-8 or Windows-1252); Moodle XML says its own encoding. A question whose file the
/// program would not read whole (a line over LineReader::MaxLineBytes, a file over
/// MaxQuestionFileBytes) is skipped with its reason; one with an answer that starts with "!" is
/// named in the warnings.
ReadQuestionsResult ReadQuestions(SourceFormat format, std::string_view bytes);

/// The text of a source in a format, for these questions, the first answer the right one.
/// `category` (the group's name) goes where the format has a place for it.
std::string WriteQuestions(SourceFormat format, std::span<const InterchangeQuestion> questions,
                           std::string_view category);

/// Why `group` cannot be the name of a group (in Spanish), or empty when it can: it must be one
/// folder name, neither empty nor hidden, with no separator or control character.
std::string GroupNameProblem(std::string_view group);

/// The lines of the question file of an imported question: its identifier (its name, else
/// "SOURCE, pregunta N"), "importada de SOURCE", its text, then its answers, right first, each
/// on one line; an answer that starts with "!" (which would pin it) gets a blank before it.
std::vector<std::string> ImportedQuestionLines(const InterchangeQuestion& question,
                                               std::string_view sourceName);

struct ImportOutcome {
    std::vector<std::filesystem::path> written; ///< the new question files, in source order
    std::string error;     ///< why writing stopped, in Spanish; the files written stay
    std::error_code cause; ///< the system's reason, when it gave one, to follow the error
    bool cancelled = false; ///< stopped because the progress said so
};

/// Told how many of the questions are written (0 before the first); false stops the import
/// there, the files written so far staying in the group. Called on the importing thread.
using ImportProgress = std::function<bool(std::size_t written, std::size_t total)>;

/// Writes every question as a new question file of the group (its folder made when missing),
/// never replacing a file, named after the source and numbered in source order. Nothing is
/// written, and no folder made, for no questions.
ImportOutcome WriteImportedQuestions(const ProgramFolder& folder, std::string_view group,
                                     std::span<const InterchangeQuestion> questions,
                                     std::string_view sourceName,
                                     const ImportProgress& progress = {});

struct GroupExport {
    std::vector<InterchangeQuestion> questions; ///< in the group's file order
    std::vector<SourceNotice> skipped;          ///< files left out, by name (line 0)
    std::vector<SourceNotice> warnings;         ///< files taken with answers left out
    std::vector<std::string> files;             ///< the file of each question, by name
};

/// The questions of a group for export, in the order of its file list: the name from line 1
/// (the file's name when it is empty), the text, and the answers with a leading "!" (a pinned
/// answer) dropped and control characters made blanks. A file without text or with fewer than
/// two answers is skipped; one with more than 26 answer lines gives its first 26 and a warning.
GroupExport ReadGroupForExport(const ProgramFolder& folder, std::string_view group);

/// Moves to the skipped ones, with the reason, every question that `format` cannot carry so that
/// it reads back: in Aiken, a text that starts with "ANSWER:", which Aiken reads as the line of
/// the right answer (Aiken has no escapes).
void LeaveOutWhatTheFormatCannotCarry(SourceFormat format, GroupExport& group);
