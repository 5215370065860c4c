#pragma once

#include <string>

struct ImportArguments;
struct ExportArguments;

/// What became of one command: the report for standard output (the summary and every question
/// left out, with its place and reason), an error for standard error, and the exit status.
struct CommandOutcome {
    int status = 2;     ///< 0 when any question was imported or exported, else 2
    std::string report; ///< lines, each ending with a line end
    std::string error;  ///< one line without its line end, empty when none
    /// The report goes to standard error: standard output carried the exported questions.
    bool reportOnStandardError = false;
};

/// Reads the source (bounded in size), its format as given or guessed, and writes each question
/// taken as a new file of the group. Writes nothing when the source yields no question or
/// cannot be read.
CommandOutcome RunImport(const ImportArguments& arguments);

/// Writes the group's questions to the output in the format asked for, replacing it whole or
/// leaving it as it was; to standard output for "-". Writes nothing when the group has no
/// question to export.
CommandOutcome RunExport(const ExportArguments& arguments);
