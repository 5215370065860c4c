#include "interchange/import_report.h"

#include "bank/program_folder.h"
#include "interchange/plain_text.h"
#include "interchange/question_interchange.h"
#include "text/spanish_reasons.h"

namespace {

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

} // namespace

// "1 pregunta", "3 preguntas".
std::string QuestionsText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " pregunta" : " preguntas");
}

// "  línea 12 («P3»): reason" or, for a file of the bank, "  «007.txt»: reason".
void AppendNoticeLines(std::string& report, std::string_view heading,
                       const std::vector<SourceNotice>& notices) {
    for (const SourceNotice& notice : notices) {
        report += heading;
        if (notice.line > 0) {
            report += ", línea ";
            report += std::to_string(notice.line);
            if (!notice.name.empty()) {
                report += " (";
                report += inQuotes(notice.name);
                report += ')';
            }
        } else if (!notice.name.empty()) {
            report += ' ';
            report += inQuotes(notice.name);
        }
        report += ": ";
        report += notice.reason;
        report += '\n';
    }
}

ImportReport ImportSource(const ProgramFolder& folder, const std::filesystem::path& sourcePath,
                          std::optional<SourceFormat> givenFormat, std::string_view group,
                          const ImportProgress& progress) {
    ImportReport outcome;
    const std::string sourceName = WithoutControls(Utf8FromPath(sourcePath.filename()));
    const SourceBytes source = ReadSourceFile(sourcePath, SourceByteLimit(sourcePath, givenFormat));
    if (!source.error.empty()) {
        outcome.error = withReason(source.error, source.cause) + "; no se ha importado nada";
        return outcome;
    }
    const std::optional<SourceFormat> format =
        givenFormat ? givenFormat : GuessSourceFormat(sourcePath, source.bytes);
    if (!format) {
        outcome.unknownFormat = true;
        outcome.error = "no se reconoce el formato de " + inQuotes(sourceName);
        return outcome;
    }

    const ReadQuestionsResult read = ReadQuestions(*format, source.bytes);
    if (!read.error.empty()) {
        outcome.error = inQuotes(sourceName) + ": " + read.error + "; no se ha importado nada";
        return outcome;
    }

    const ImportOutcome written =
        WriteImportedQuestions(folder, group, read.questions, sourceName, progress);
    outcome.written = written.written;
    outcome.cancelled = written.cancelled;
    outcome.skipped = read.skipped.size();
    std::string& report = outcome.report;
    report = inQuotes(sourceName) + " (" + std::string(SourceFormatTitle(*format)) +
             "): " + QuestionsText(written.written.size()) + " importada" +
             (written.written.size() == 1 ? "" : "s") + " en el grupo " + inQuotes(group) + ", " +
             std::to_string(read.skipped.size()) + " omitida" +
             (read.skipped.size() == 1 ? "" : "s") + ".\n";
    AppendNoticeLines(report, "Omitida", read.skipped);
    AppendNoticeLines(report, "Aviso", read.warnings);
    if (!written.error.empty())
        outcome.error =
            withReason(written.error, written.cause) +
            (written.written.empty() ? "; no se ha importado nada"
                                     : "; las preguntas ya escritas se quedan en el grupo");
    else if (written.written.empty())
        outcome.error = "no se ha importado ninguna pregunta de " + inQuotes(sourceName);
    return outcome;
}
