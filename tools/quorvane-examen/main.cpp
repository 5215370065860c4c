// quorvane-examen: makes an exam document from the command line, as the program's Word button
// does, and writes it as a .docx. See --help.

#include "exam_arguments.h"
#include "exam_maker.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

constexpr int BadUse = 2;

/// A message on one line whatever it quotes: every control character becomes "?".
std::string oneLine(std::string_view message) {
    std::string line(message);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return line;
}

int fail(std::string_view message) {
    std::fprintf(stderr, "quorvane-examen: %s\n", oneLine(message).c_str());
    return BadUse;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParsedArguments parsed = ParseExamArguments(arguments);
    if (std::holds_alternative<HelpRequested>(parsed)) {
        const std::string_view help = ExamHelpText();
        std::fwrite(help.data(), 1, help.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (const auto* error = std::get_if<ArgumentError>(&parsed))
        return fail(error->message);

    const ExamOutcome outcome = MakeExam(std::get<ExamArguments>(parsed));
    if (!outcome.written)
        return fail(outcome.error);
    return 0;
}
