#pragma once

#include "settings/format_row.h"
#include "settings/format_settings_store.h"

#include <array>
#include <string>
#include <vector>

struct ExamArguments;

/// What became of one run: written, or a one-line message in Spanish saying why not; and the
/// warnings, one line each in Spanish, about what was written otherwise than asked.
struct ExamOutcome {
    bool written = false;
    std::string error;
    std::vector<std::string> warnings;
};

/// Does what the screens do, without them: the groups of the program folder, the group asked
/// for (else the first), the count asked for (else the count list's default), the draw and
/// `BuildTest`, the saved format rows with the bold rows asked for, and `ComposeExamDocument`
/// into the embedded word processor, whose document is written to the output ("-": standard
/// output). Fails, writing nothing, when the program folder is not a folder, it holds no group,
/// the group does not exist (the message lists those there are), or the output cannot be
/// written (the message gives the system's reason); an output that was there is then left as
/// it was. Warns when the group has no questions, when it has fewer than asked, and when a line
/// between columns is asked for without two columns.
ExamOutcome MakeExam(const ExamArguments& arguments);

/// The format rows from what the settings files held, each missing field given a default:
/// an empty title, "Times New Roman", size "12". Bold from `bold`; no title choices.
FormatRows RowsWithDefaults(const std::array<LoadedFormatRow, FormatRowCount>& loaded,
                            const std::array<bool, FormatRowCount>& bold);
