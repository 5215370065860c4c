// quorvane-examen: makes an exam document from the command line, as the program's Word button
// does, and writes it as a .docx. See --help.

#include "exam_arguments.h"
#include "exam_maker.h"

#include "common/tool_output.h"
#include "text/command_line.h"
#include "text/safe_file.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

constexpr int BadUse = 2;

int fail(std::string_view message) {
    std::fprintf(stderr, "quorvane-examen: %s\n", OneLine(message).c_str());
    return BadUse;
}

void warn(std::string_view message) {
    std::fprintf(stderr, "quorvane-examen: aviso: %s\n", OneLine(message).c_str());
}

/// Prints a fixed text on standard output; 0, or 1 when it could not be written.
int print(std::string_view text) {
    return PrintText(text) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Ctrl+C or a kill while the document is written leaves no hidden file beside it.
    RemoveReplacementFilesOnSignals();
    UseUtf8Console();
    const std::vector<std::string> given = ProgramArguments(argc, argv);
    const std::vector<std::string_view> arguments(given.begin(), given.end());
    const ParsedArguments parsed = ParseExamArguments(arguments);
    if (std::holds_alternative<HelpRequested>(parsed))
        return print(ExamHelpText());
    if (std::holds_alternative<VersionRequested>(parsed))
        return print(ExamVersionText());
    if (const auto* error = std::get_if<ArgumentError>(&parsed))
        return fail(error->message);

    const ExamOutcome outcome = MakeExam(std::get<ExamArguments>(parsed));
    if (!outcome.written)
        return fail(outcome.error);
    for (const std::string& warning : outcome.warnings)
        warn(warning);
    return 0;
}
