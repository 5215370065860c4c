#include "marking/answer_sheets.h"

#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <poppler/cpp/poppler-document.h>

#include <memory>

namespace fs = std::filesystem;

namespace {

TestQuestion question(int number, int answers, int right, std::string file) {
    std::vector<std::string> items;
    for (int a = 0; a < answers; ++a)
        items.push_back(" respuesta " + std::to_string(a));
    TestQuestion q(number, "Pregunta " + std::to_string(number), items, right);
    q.file = std::move(file);
    return q;
}

// Version A in two sections, version B the same questions in another order.
std::vector<SectionedTest> twoVersions() {
    const SectionedTest a = {
        TestSection{"Historia",
                    {question(1, 4, 2, "Historia/003.txt"), question(2, 3, 0, "Historia/010.txt")}},
        TestSection{
            "Geografía",
            {question(3, 26, 25, "Geografía/001.txt"), question(4, 0, -1, "Geografía/002.txt")}}};
    const SectionedTest b = {
        TestSection{"Historia",
                    {question(1, 3, 1, "Historia/010.txt"), question(2, 4, 3, "Historia/003.txt")}},
        TestSection{
            "Geografía",
            {question(3, 0, -1, "Geografía/002.txt"), question(4, 26, 0, "Geografía/001.txt")}}};
    return {a, b};
}

TEST(MakeExamRecord, RecordsEveryVersionsQuestionsFilesLettersAndRightLetter) {
    const ExamRecord record = MakeExamRecord(twoVersions(), "0123456789abcdef", "Historia", {});
    EXPECT_EQ(record.exam, "0123456789abcdef");
    EXPECT_EQ(record.title, "Historia");
    ASSERT_EQ(record.versions.size(), 2u);
    const std::vector<RecordQuestion> a = {
        {1, "Historia/003.txt", "abcd", 'c'},
        {2, "Historia/010.txt", "abc", 'a'},
        {3, "Geografía/001.txt", "abcdefghijklmnopqrstuvwxyz", 'z'},
        {4, "Geografía/002.txt", "", std::nullopt}};
    EXPECT_EQ(record.versions[0], (RecordVersion{"A", a}));
    EXPECT_EQ(record.versions[1].letter, "B");
    EXPECT_EQ(record.versions[1].questions[1],
              (RecordQuestion{2, "Historia/003.txt", "abcd", 'd'}));
    ASSERT_EQ(record.pages.size(), 2u) << "a sheet of one page per version";
    EXPECT_EQ(record.pages[0].version, "A");
    EXPECT_EQ(record.pages[1].version, "B");
    EXPECT_EQ(record.pages[0].digits.size(), 80u);
    EXPECT_FALSE(record.pages[0].student);
    // The record reads back as it was made.
    const ExamRecordReading reading = ReadExamRecord(WriteExamRecord(record));
    ASSERT_TRUE(reading.record) << reading.error;
    EXPECT_EQ(*reading.record, record);
}

TEST(MakeExamRecord, GivesEachStudentOfTheListAPersonalSheetWithTheVersionsInTurn) {
    AnswerSheetOptions options;
    options.paper = PaperLetter;
    options.students = {{"11", "Ruiz, Ana"}, {"12", "Gil, Luis"}, {"13", "Peña, Eva"}};
    const ExamRecord record = MakeExamRecord(twoVersions(), "0123456789abcdef", "", options);
    EXPECT_EQ(record.paper, PaperLetter);
    ASSERT_EQ(record.pages.size(), 3u);
    const char* versions[] = {"A", "B", "A"};
    for (std::size_t s = 0; s < 3; ++s) {
        EXPECT_EQ(record.pages[s].version, versions[s]);
        EXPECT_EQ(record.pages[s].student, options.students[s].number);
        EXPECT_EQ(record.pages[s].studentName, options.students[s].name);
        EXPECT_TRUE(record.pages[s].digits.empty());
    }
}

TEST(MakeExamRecord, LeavesARightAnswerOutsideTheAnswersUnknown) {
    const std::vector<SectionedTest> versions = {{TestSection{"", {question(1, 3, 3, "G/1.txt")}}}};
    const ExamRecord record = MakeExamRecord(versions, "0123456789abcdef", "", {});
    EXPECT_EQ(record.versions[0].questions[0].right, std::nullopt);
}

TEST(AnswerSheetFilesFor, PutsTheSheetsAndTheRecordBesideTheDocumentAndTheCopyInExams) {
    const AnswerSheetFiles files =
        AnswerSheetFilesFor("/d/examen final.docx", "/p/Exámenes", "0123456789abcdef");
    EXPECT_EQ(files.sheets, fs::path("/d/examen final-hojas.pdf"));
    EXPECT_EQ(files.record, fs::path("/d/examen final.quorvane.json"));
    EXPECT_EQ(files.recordCopy,
              fs::path("/p/Exámenes/examen final-0123456789abcdef.quorvane.json"));
}

TEST(FreeSheetsDocumentName, MakesTheFolderAndNumbersPastEveryTakenSheetOrRecord) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path() / "Hojas de respuestas";
    const SheetsDocumentName first = FreeSheetsDocumentName(folder, "examen-2026-12-25-1405");
    EXPECT_EQ(first.error, "");
    EXPECT_EQ(first.document, folder / "examen-2026-12-25-1405.docx");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(FolderNames(folder).empty()) << "nothing written";

    // A sheets file takes the plain name, a record alone the second.
    WriteFile(folder / "examen-2026-12-25-1405-hojas.pdf", "hojas");
    WriteFile(folder / "examen-2026-12-25-1405-2.quorvane.json", "registro");
    EXPECT_EQ(FreeSheetsDocumentName(folder, "examen-2026-12-25-1405").document,
              folder / "examen-2026-12-25-1405-3.docx");
}

TEST(FreeSheetsDocumentName, SaysWhyWhenTheFolderCannotBeMade) {
    ScratchFolder scratch;
    WriteFile(scratch.path() / "Hojas de respuestas", "un fichero donde iría la carpeta");
    const SheetsDocumentName name =
        FreeSheetsDocumentName(scratch.path() / "Hojas de respuestas", "examen");
    EXPECT_TRUE(name.document.empty());
    EXPECT_EQ(name.error.rfind("no se puede crear la carpeta «", 0), 0u) << name.error;
}

class WritingAnswerSheets : public testing::Test {
protected:
    ScratchFolder scratch;
    fs::path document = scratch.path() / "examen.docx";
    fs::path exams = scratch.path() / "programa" / "Exámenes";
    const std::vector<std::string> titles = {"Historia", "", "Tema 1"};

    AnswerSheetOutcome write() {
        return WriteAnswerSheets(twoVersions(), titles, document, exams, {});
    }
};

TEST_F(WritingAnswerSheets, WritesTheSheetsTheRecordAndItsCopy) {
    const AnswerSheetOutcome outcome = write();
    ASSERT_TRUE(outcome.written) << outcome.error;
    EXPECT_TRUE(IsExamId(outcome.exam));
    EXPECT_EQ(outcome.pageCount, 2);
    const ExamRecordReading reading = ReadExamRecordFile(scratch.path() / "examen.quorvane.json");
    ASSERT_TRUE(reading.record) << reading.error;
    EXPECT_EQ(*reading.record, MakeExamRecord(twoVersions(), outcome.exam, "Historia\nTema 1", {}));
    EXPECT_EQ(ReadFile(outcome.files.recordCopy), ReadFile(outcome.files.record));
    EXPECT_EQ(outcome.files.recordCopy.parent_path(), exams);
    const std::string pdf = ReadFile(scratch.path() / "examen-hojas.pdf");
    std::unique_ptr<poppler::document> opened(
        poppler::document::load_from_raw_data(pdf.data(), int(pdf.size())));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->pages(), 2);
    EXPECT_EQ(FolderNames(scratch.path()),
              (std::vector<std::string>{"examen-hojas.pdf", "examen.quorvane.json", "programa"}))
        << "no hidden file left";
    EXPECT_NE(write().exam, outcome.exam) << "a second exam gets its own identifier";
}

TEST_F(WritingAnswerSheets, NeverWritesOverATakenNameAndLeavesNothingThen) {
    WriteFile(scratch.path() / "examen.quorvane.json", "el registro de otro examen");
    const AnswerSheetOutcome outcome = write();
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.error, "ya existe «" + (scratch.path() / "examen.quorvane.json").string() +
                                 "» y no se escribe encima");
    EXPECT_EQ(ReadFile(scratch.path() / "examen.quorvane.json"), "el registro de otro examen");
    EXPECT_EQ(FolderNames(scratch.path()), std::vector<std::string>{"examen.quorvane.json"});
}

TEST_F(WritingAnswerSheets, LeavesNothingWhenTheExamsFolderCannotBeMade) {
    WriteFile(scratch.path() / "programa", "un fichero donde iría la carpeta");
    const AnswerSheetOutcome outcome = write();
    EXPECT_FALSE(outcome.written);
    EXPECT_NE(outcome.error.find("no se puede crear la carpeta «"), std::string::npos)
        << outcome.error;
    EXPECT_EQ(FolderNames(scratch.path()), std::vector<std::string>{"programa"});
}

TEST_F(WritingAnswerSheets, RemovesWhatItWroteWhenAskedTo) {
    const AnswerSheetOutcome outcome = write();
    ASSERT_TRUE(outcome.written) << outcome.error;
    RemoveAnswerSheets(outcome);
    EXPECT_EQ(FolderNames(scratch.path()), std::vector<std::string>{"programa"});
    EXPECT_TRUE(FolderNames(exams).empty());
}

} // namespace
