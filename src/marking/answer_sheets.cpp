#include "answer_sheets.h"

#include "bank/program_folder.h"
#include "bank/test_versions.h"
#include "sheet_pdf.h"
#include "text/safe_file.h"
#include "text/spanish_reasons.h"

#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view HiddenFilePrefix = "quorvane-hojas";

std::string quoted(const fs::path& path) {
    return "«" + Utf8FromPath(path) + "»";
}

std::error_code systemError(int error) {
#ifdef _WIN32
    return std::error_code(error, std::system_category());
#else
    return std::error_code(error, std::generic_category());
#endif
}

/// Writes `bytes` into a new file at `path`, never over anything there; the reason when not.
std::optional<std::string> writeNewFile(const fs::path& path, std::string_view bytes) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    HiddenNewFile hidden(folder, HiddenFilePrefix);
    if (!hidden.writeAndFlush(bytes))
        return "no se puede escribir en la carpeta " + quoted(folder) + ": " +
               SpanishReason(hidden.cause());
    int error = 0;
    switch (MoveWithoutReplacing(hidden.path(), path, error)) {
    case PlacedFile::Done:
        hidden.kept();
        FlushFolder(folder);
        return std::nullopt;
    case PlacedFile::NameTaken:
        return "ya existe " + quoted(path) + " y no se escribe encima";
    case PlacedFile::Failed:
        break;
    }
    return "no se puede crear " + quoted(path) + ": " + SpanishReason(systemError(error));
}

std::vector<int> answerCounts(const SectionedTest& version) {
    std::vector<int> counts;
    for (const TestSection& section : version)
        for (const TestQuestion& question : section.questions)
            counts.push_back(static_cast<int>(question.answers.size()));
    return counts;
}

RecordVersion recordVersion(const SectionedTest& version, const std::string& letter) {
    RecordVersion record{letter, {}};
    for (const TestSection& section : version)
        for (const TestQuestion& question : section.questions) {
            RecordQuestion q;
            q.number = static_cast<int>(record.questions.size()) + 1;
            q.file = question.file;
            const int answers =
                std::min<int>(static_cast<int>(question.answers.size()), MaxSheetAnswers);
            for (int a = 0; a < answers; ++a)
                q.letters += AnswerLetter(a);
            if (question.rightAnswer >= 0 && question.rightAnswer < answers)
                q.right = AnswerLetter(question.rightAnswer);
            record.questions.push_back(std::move(q));
        }
    return record;
}

std::string joinedTitle(std::span<const std::string> titles) {
    std::string title;
    for (const std::string& line : titles) {
        if (line.empty())
            continue;
        if (!title.empty())
            title += '\n';
        title += line;
    }
    return title;
}

} // namespace

ExamRecord MakeExamRecord(std::span<const SectionedTest> versions, const std::string& exam,
                          const std::string& title, const AnswerSheetOptions& options) {
    ExamRecord record;
    record.exam = exam;
    record.title = title;
    record.paper = options.paper;
    std::vector<std::vector<int>> counts;
    for (std::size_t v = 0; v < versions.size(); ++v) {
        record.versions.push_back(recordVersion(versions[v], VersionLetter(static_cast<int>(v))));
        counts.push_back(answerCounts(versions[v]));
    }
    const auto addPages = [&record](std::vector<SheetPage> pages) {
        for (SheetPage& page : pages)
            record.pages.push_back(std::move(page));
    };
    if (options.students.empty()) {
        for (std::size_t v = 0; v < versions.size(); ++v)
            addPages(LaySheetPages({options.paper, options.studentDigits, false}, counts[v],
                                   record.versions[v].letter));
    } else if (!versions.empty()) {
        for (std::size_t s = 0; s < options.students.size(); ++s) {
            const std::size_t v = s % versions.size();
            addPages(LaySheetPages({options.paper, options.studentDigits, true}, counts[v],
                                   record.versions[v].letter, options.students[s].number,
                                   options.students[s].name));
        }
    }
    return record;
}

AnswerSheetFiles AnswerSheetFilesFor(const fs::path& document, const fs::path& examsFolder,
                                     const std::string& exam) {
    const fs::path folder = document.parent_path();
    const std::string stem = Utf8FromPath(document.stem());
    return {folder / PathFromUtf8(stem + "-hojas.pdf"),
            folder / PathFromUtf8(stem + ".quorvane.json"),
            examsFolder / PathFromUtf8(stem + "-" + exam + ".quorvane.json")};
}

SheetsDocumentName FreeSheetsDocumentName(const fs::path& folder, const std::string& stem) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        return {{},
                "no se puede crear la carpeta " + quoted(folder) + ": " +
                    SpanishReason(ec ? ec : std::make_error_code(std::errc::not_a_directory))};
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem : stem + "-" + std::to_string(n);
        const fs::path document = folder / PathFromUtf8(name + ".docx");
        const AnswerSheetFiles files = AnswerSheetFilesFor(document, {}, {});
        if (!fs::exists(fs::symlink_status(files.sheets, ec)) &&
            !fs::exists(fs::symlink_status(files.record, ec)))
            return {document, {}};
    }
}

AnswerSheetOutcome WriteAnswerSheets(std::span<const SectionedTest> versions,
                                     std::span<const std::string> titles, const fs::path& document,
                                     const fs::path& examsFolder,
                                     const AnswerSheetOptions& options) {
    AnswerSheetOutcome outcome;
    outcome.exam = NewExamId();
    outcome.files = AnswerSheetFilesFor(document, examsFolder, outcome.exam);
    const AnswerSheetFiles& files = outcome.files;

    // Taken names are told before anything is made; the writes below still never replace.
    std::error_code ec;
    for (const fs::path& path : {files.sheets, files.record, files.recordCopy})
        if (fs::exists(fs::symlink_status(path, ec))) {
            outcome.error = "ya existe " + quoted(path) + " y no se escribe encima";
            return outcome;
        }

    const ExamRecord record = MakeExamRecord(versions, outcome.exam, joinedTitle(titles), options);
    const SheetPdf pdf = DrawSheetPdf(record, titles);
    if (!pdf.error.empty()) {
        outcome.error = pdf.error;
        return outcome;
    }
    const std::string json = WriteExamRecord(record);

    fs::create_directories(examsFolder, ec);
    if (ec) {
        outcome.error =
            "no se puede crear la carpeta " + quoted(examsFolder) + ": " + SpanishReason(ec);
        return outcome;
    }
    std::vector<fs::path> written;
    const std::pair<const fs::path*, std::string_view> writes[] = {
        {&files.sheets, pdf.bytes}, {&files.record, json}, {&files.recordCopy, json}};
    for (const auto& [path, bytes] : writes) {
        if (std::optional<std::string> failed = writeNewFile(*path, bytes)) {
            for (const fs::path& done : written)
                fs::remove(done, ec);
            outcome.error = std::move(*failed);
            return outcome;
        }
        written.push_back(*path);
    }
    outcome.written = true;
    outcome.pageCount = static_cast<int>(record.pages.size());
    return outcome;
}

void RemoveAnswerSheets(const AnswerSheetOutcome& outcome) {
    if (!outcome.written)
        return;
    std::error_code ec;
    for (const fs::path& path :
         {outcome.files.sheets, outcome.files.record, outcome.files.recordCopy})
        fs::remove(path, ec);
}
