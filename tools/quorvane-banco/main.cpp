// quorvane-banco: brings questions into a group of the bank from GIFT, Aiken or Moodle XML, and
// writes a group's questions out in those formats. See --help.

#include "bank_arguments.h"
#include "bank_commands.h"

#include "common/tool_output.h"
#include "quorvane_version.h"
#include "text/safe_file.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

constexpr int BadUse = 2;

int fail(std::string_view message) {
    std::fprintf(stderr, "quorvane-banco: %s\n", OneLine(message).c_str());
    return BadUse;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParsedBankArguments parsed = ParseBankArguments(arguments);
    if (std::holds_alternative<BankHelpRequested>(parsed))
        return PrintText(BankHelpText()) ? 0 : 1;
    if (std::holds_alternative<BankVersionRequested>(parsed))
        return PrintText("quorvane-banco " QUORVANE_VERSION "\n") ? 0 : 1;
    if (const auto* error = std::get_if<BankArgumentError>(&parsed))
        return fail(error->message);

    RemoveReplacementFilesOnSignals();
    const CommandOutcome outcome = std::holds_alternative<ImportArguments>(parsed)
                                       ? RunImport(std::get<ImportArguments>(parsed))
                                       : RunExport(std::get<ExportArguments>(parsed));
    if (outcome.reportOnStandardError)
        std::fputs(outcome.report.c_str(), stderr);
    else
        PrintText(outcome.report);
    if (!outcome.error.empty())
        fail(outcome.error);
    return outcome.status;
}
