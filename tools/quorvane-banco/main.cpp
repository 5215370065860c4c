// quorvane-banco: brings questions into a group of the bank from GIFT, Aiken or Moodle XML, and
// writes a group's questions out in those formats. See --help.

#include "bank_arguments.h"
#include "bank_commands.h"

#include "text/safe_file.h"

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
    std::fprintf(stderr, "quorvane-banco: %s\n", oneLine(message).c_str());
    return BadUse;
}

bool print(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParsedBankArguments parsed = ParseBankArguments(arguments);
    if (std::holds_alternative<BankHelpRequested>(parsed))
        return print(BankHelpText()) ? 0 : 1;
    if (std::holds_alternative<BankVersionRequested>(parsed))
        return print("quorvane-banco 1.00\n") ? 0 : 1;
    if (const auto* error = std::get_if<BankArgumentError>(&parsed))
        return fail(error->message);

    RemoveReplacementFilesOnSignals();
    const CommandOutcome outcome = std::holds_alternative<ImportArguments>(parsed)
                                       ? RunImport(std::get<ImportArguments>(parsed))
                                       : RunExport(std::get<ExportArguments>(parsed));
    print(outcome.report);
    if (!outcome.error.empty())
        fail(outcome.error);
    return outcome.status;
}
