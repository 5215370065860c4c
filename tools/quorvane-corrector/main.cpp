// quorvane-corrector: marks the answer sheets of an exam from their scans and writes the grade
// list. See --help.

#include "corrector_arguments.h"

#include "bank/program_folder.h"
#include "common/tool_output.h"
#include "marking/exam_record.h"
#include "marking/grade_list.h"
#include "marking/marking_batch.h"
#include "marking/review_pdf.h"
#include "text/command_line.h"
#include "text/safe_file.h"
#include "text/spanish_reasons.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

constexpr int Done = 0;
constexpr int ForTheTeacher = 1;
constexpr int Failed = 2;

int fail(std::string_view message) {
    std::fprintf(stderr, "quorvane-corrector: %s\n", OneLine(message).c_str());
    return Failed;
}

int print(std::string_view text) {
    return PrintText(text) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    RemoveReplacementFilesOnSignals();
    UseUtf8Console();
    const std::vector<std::string> given = ProgramArguments(argc, argv);
    const std::vector<std::string_view> arguments(given.begin(), given.end());
    const ParsedCorrectorArguments parsed = ParseCorrectorArguments(arguments);
    if (std::holds_alternative<CorrectorHelpRequested>(parsed))
        return print(CorrectorHelpText());
    if (std::holds_alternative<CorrectorVersionRequested>(parsed))
        return print(CorrectorVersionText());
    if (const auto* error = std::get_if<CorrectorArgumentError>(&parsed))
        return fail(error->message);
    const CorrectorArguments& args = std::get<CorrectorArguments>(parsed);

    MarkingRequest request;
    request.scans = args.scans;
    request.record = args.record;
    request.classList = args.classList;
    request.decisions = args.decisions;
    request.rules = args.rules;
    request.threads = args.threads;
    if (!args.record)
        request.examsFolder = ProgramFolder::locate(args.programFolder).root() / "Exámenes";

    const MarkingResult result = MarkScans(request);
    if (!result.error.empty())
        return fail(result.error);

    std::string listing;
    for (const MarkingNote& note : result.notes)
        listing += OneLine(note.scan + ": " + note.message) + "\n";
    std::size_t sheets = 0, review = 0, absent = 0;
    for (const MarkedSheet& sheet : result.sheets) {
        if (sheet.absent) {
            ++absent;
            listing += OneLine(sheet.number + " " + sheet.name + ": no presentado") + "\n";
            continue;
        }
        ++sheets;
        review += sheet.needsReview() ? 1 : 0;
    }
    std::size_t unread = 0;
    for (const PageRead& page : result.pages)
        unread += page.read() ? 0 : 1;
    listing += std::to_string(result.pages.size()) + " páginas, " + std::to_string(unread) +
               " sin leer; " + std::to_string(sheets) + " hojas, " + std::to_string(review) +
               " para revisar";
    if (absent > 0)
        listing += "; " + std::to_string(absent) + " no presentados";
    listing += "\n";

    if (args.outputCsv) {
        const ReplaceResult written = ReplaceFileSafely(args.output, GradeListCsv(result));
        if (!written.replaced)
            return fail("no se puede escribir «" + Utf8FromPath(args.output) +
                        "»: " + SpanishReason(written.problem, written.cause));
    } else if (const std::string error = WriteGradeWorkbook(result, args.output); !error.empty()) {
        return fail("no se puede escribir «" + Utf8FromPath(args.output) + "»: " + error);
    }
    if (args.review)
        if (const std::string error = WriteReviewPdf(result, *args.review); !error.empty())
            return fail("no se puede escribir «" + Utf8FromPath(*args.review) + "»: " + error);
    if (!PrintText(listing))
        return Failed;
    return result.needsTeacher() ? ForTheTeacher : Done;
}
