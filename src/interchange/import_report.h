#pragma once

#include "interchange/interchange_question.h"
#include "interchange/question_interchange.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ProgramFolder;

/// What became of one import of a source into a group, as quorvane-banco prints it and the
/// import screen shows it.
struct ImportReport {
    std::vector<std::filesystem::path> written; ///< the new question files, in source order
    std::size_t skipped = 0;                    ///< questions of the source left out
    /// The summary line, then every question left out and every warning, with its line and
    /// reason; each line ends with a line end. Empty when the source could not be read.
    std::string report;
    /// Why the import failed or stopped, in Spanish, on one line; empty when it worked. The
    /// files already written stay.
    std::string error;
    bool unknownFormat = false; ///< the format could not be told from the source
    bool cancelled = false;     ///< stopped by the progress, not by a fault
};

/// Reads the source (bounded in size), its format as given or else guessed, and writes each
/// question taken as a new file of the group (made when missing), never over a file. Writes
/// nothing when the source cannot be read or yields no question. `progress` follows the
/// writing and may stop it (see WriteImportedQuestions).
ImportReport ImportSource(const ProgramFolder& folder, const std::filesystem::path& source,
                          std::optional<SourceFormat> format, std::string_view group,
                          const ImportProgress& progress = {});

/// "1 pregunta", "3 preguntas".
std::string QuestionsText(std::size_t count);

/// Appends a line for each notice: "HEADING, línea 12 («P3»): reason", or for a file of the bank
/// "HEADING «007.txt»: reason".
void AppendNoticeLines(std::string& report, std::string_view heading,
                       const std::vector<SourceNotice>& notices);
