#include "bank_commands.h"

#include "bank_arguments.h"
#include "common/tool_output.h"

#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "interchange/import_report.h"
#include "interchange/plain_text.h"
#include "interchange/question_interchange.h"
#include "text/safe_file.h"
#include "text/spanish_reasons.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int Success = 0;
constexpr int Failure = 2;

std::string inQuotes(std::string_view text) {
    std::string out = "«";
    out += text;
    out += "»";
    return out;
}

/// "what: the system's reason" when the system gave one.
std::string withReason(std::string what, const std::error_code& cause) {
    if (cause)
        what += ": " + SpanishReason(cause);
    return what;
}

CommandOutcome failed(std::string error, std::string report = {}) {
    return CommandOutcome{Failure, std::move(report), std::move(error)};
}

} // namespace

CommandOutcome RunImport(const ImportArguments& arguments) {
    const ProgramFolder folder = ProgramFolder::locate(arguments.programFolder);
    std::error_code ec;
    if (!fs::is_directory(folder.root(), ec))
        return failed("la carpeta del programa " + inQuotes(Utf8FromPath(folder.root())) +
                      " no existe");
    ImportReport imported =
        ImportSource(folder, arguments.source, arguments.format, arguments.group);
    if (imported.unknownFormat)
        imported.error += "; dígalo con --formato gift, aiken o moodle";
    return CommandOutcome{imported.error.empty() ? Success : Failure, std::move(imported.report),
                          std::move(imported.error)};
}

CommandOutcome RunExport(const ExportArguments& arguments) {
    const ProgramFolder folder = ProgramFolder::locate(arguments.programFolder);
    std::error_code ec;
    if (!fs::is_directory(folder.root(), ec))
        return failed("la carpeta del programa " + inQuotes(Utf8FromPath(folder.root())) +
                      " no existe");
    const std::vector<std::string> groups = ListGroups(folder);
    if (std::find(groups.begin(), groups.end(), arguments.group) == groups.end())
        return failed("no existe el grupo " + inQuotes(arguments.group) + " en " +
                      inQuotes(Utf8FromPath(folder.questionBank())));

    GroupExport group = ReadGroupForExport(folder, arguments.group);
    LeaveOutWhatTheFormatCannotCarry(arguments.format, group);
    const bool toStandardOutput = arguments.output == "-";
    const std::string outputName = WithoutControls(Utf8FromPath(arguments.output));
    std::string report = "Grupo " + inQuotes(arguments.group) + ": " +
                         QuestionsText(group.questions.size()) + " exportada" +
                         (group.questions.size() == 1 ? "" : "s") + " a " +
                         (toStandardOutput ? "la salida estándar" : inQuotes(outputName)) + " (" +
                         std::string(SourceFormatTitle(arguments.format)) + "), " +
                         std::to_string(group.skipped.size()) + " omitida" +
                         (group.skipped.size() == 1 ? "" : "s") + ".\n";
    AppendNoticeLines(report, "Omitida", group.skipped);
    AppendNoticeLines(report, "Aviso", group.warnings);
    if (group.questions.empty())
        return failed("el grupo " + inQuotes(arguments.group) +
                          " no tiene ninguna pregunta que exportar; no se ha escrito nada",
                      std::move(report));

    const std::string text = WriteQuestions(arguments.format, group.questions, arguments.group);
    if (toStandardOutput) {
        errno = 0;
        if (!PrintText(text)) {
            const int error = errno;
            return failed(withReason("no se puede escribir en la salida estándar",
                                     std::error_code(error, std::generic_category())));
        }
        CommandOutcome done{Success, std::move(report), {}};
        done.reportOnStandardError = true;
        return done;
    }
    const ReplaceResult replaced = ReplaceFileSafely(arguments.output, text);
    if (!replaced.replaced)
        return failed("no se puede escribir " + inQuotes(outputName) + ": " +
                      SpanishReason(replaced.problem, replaced.cause));
    return CommandOutcome{Success, std::move(report), {}};
}
