#include "exam_maker.h"

#include "exam_arguments.h"

#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "bank/random_source.h"
#include "bank/test_assembly.h"
#include "bank/test_selection.h"
#include "document/exam_document_composer.h"
#include "document/word_automation.h"
#include "document/wordprocessor/docx_writer.h"
#include "document/wordprocessor/word_application.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* DefaultFontName = "Times New Roman";
constexpr const char* DefaultSizeText = "12";

// Built by appending: GCC 12 warns falsely about "literal" + std::string&&.
ExamOutcome failure(std::string_view first, std::string_view value, std::string_view rest = {}) {
    std::string message(first);
    message += value;
    message += rest;
    return ExamOutcome{false, std::move(message)};
}

/// The document the embedded word processor made, as the Word button makes it; none when it
/// made none.
std::optional<wordprocessor::Document>
ComposeIntoWordProcessor(const std::vector<TestQuestion>& questions, const FormatRows& rows,
                         const LayoutOptions& layout) {
    std::optional<wordprocessor::Document> made;
    WordAutomation automation([&made] {
        return wordprocessor::CreateWordApplication(
            [&made](const std::vector<wordprocessor::Document>& documents, bool) {
                if (!documents.empty())
                    made = documents.back();
            });
    });
    ComposeExamDocument(questions, rows, layout, automation);
    return made;
}

} // namespace

FormatRows RowsWithDefaults(const std::array<LoadedFormatRow, FormatRowCount>& loaded,
                            const std::array<bool, FormatRowCount>& bold) {
    FormatRows rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r].titleText = loaded[r].titleText.value_or("");
        rows[r].fontName = loaded[r].fontName.value_or(DefaultFontName);
        rows[r].sizeText = loaded[r].sizeText.value_or(DefaultSizeText);
        rows[r].bold = bold[r];
    }
    return rows;
}

ExamOutcome MakeExam(const ExamArguments& arguments) {
    const ProgramFolder folder = arguments.programFolder ? ProgramFolder(*arguments.programFolder)
                                                         : ProgramFolder::ofRunningExecutable();
    std::error_code ec;
    if (!fs::is_directory(folder.root(), ec))
        return failure("la carpeta del programa «", Utf8FromPath(folder.root()), "» no existe");

    const std::vector<std::string> groups = ListGroups(folder);
    if (groups.empty())
        return failure("no hay ningún grupo de preguntas en «", Utf8FromPath(folder.questionBank()),
                       "»");
    std::string group = groups.front();
    if (arguments.group) {
        if (std::find(groups.begin(), groups.end(), *arguments.group) == groups.end())
            return failure("no existe el grupo «", *arguments.group, "»");
        group = *arguments.group;
    }

    TestSelection selection;
    selection.SelectedGroup = group;
    selection.QuestionCount = arguments.questionCount
                                  ? *arguments.questionCount
                                  : ReadQuestionCountList(folder).defaultCount.value_or(0);

    EngineRandomSource random = arguments.seed ? EngineRandomSource(*arguments.seed)
                                               : EngineRandomSource::seededFromClock();
    TestAssembly assembly(random, selection, folder.groupFolder(group),
                          ListQuestionFiles(folder, group));
    assembly.drawFirstPicks();
    const std::vector<TestQuestion> questions = assembly.BuildTest();

    const FormatRows rows = RowsWithDefaults(
        FormatSettingsStore(folder.configurationFolder()).loadAll(), arguments.bold);

    const std::optional<wordprocessor::Document> document =
        ComposeIntoWordProcessor(questions, rows, arguments.layout);
    if (!document || !wordprocessor::WriteDocx(*document, arguments.output))
        return failure("no se puede escribir «", Utf8FromPath(arguments.output), "»");
    return ExamOutcome{true, {}};
}
