// Runs the built quorvane-examen with answer sheets on a small program folder made here, and
// reads the sheets, the record and the document it writes.

#include "marking/exam_record.h"

#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"
#include "support/zip_reader.h"

#include <gtest/gtest.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path Examen = QUORVANE_EXAMEN_PATH;

/// Six questions of four answers; the right one is the file's first ("Uno de N") except in
/// q4.txt, where "*" marks the third.
void MakeProgramFolder(const fs::path& root) {
    for (int i = 1; i <= 6; ++i) {
        const std::string n = std::to_string(i);
        std::string text = "ID\r\n\r\nPregunta " + n + "\r\n";
        if (i == 4)
            text += "Otra de 4\r\nOtra más de 4\r\n*Uno de 4\r\nY otra de 4\r\n";
        else
            text += "Uno de " + n + "\r\nDos de " + n + "\r\nTres de " + n + "\r\nCuatro de " + n +
                    "\r\n";
        WriteFile(root / "Preguntas" / "Historia" / ("q" + n + ".txt"), text);
    }
    WriteFile(root / "datos configuracion" / "titulo1.txt",
              "Examen de Historia\r\nArial\r\n16\r\n");
    WriteFile(root / "datos configuracion" / "numeropreguntas.txt", "6\r\n");
}

/// The answer paragraphs of a .docx ("a)\tUno de 3", as "a)Uno de 3"), in order.
std::vector<std::string> DocumentAnswers(const fs::path& docx) {
    const ZipArchive archive = ReadZip(ReadFile(docx));
    const ZipEntry* part = archive.find("word/document.xml");
    std::vector<std::string> answers;
    if (!part)
        return answers;
    // An answer's runs: its letter in a run of its own ("<w:t>a)</w:t></w:r><w:r>"), then in
    // the next run, after its properties, a TAB and the text.
    const std::string& xml = part->data;
    const std::string label = ")</w:t></w:r><w:r>";
    for (std::size_t at = xml.find(label); at != std::string::npos; at = xml.find(label, at + 1)) {
        if (at < 6 || xml.compare(at - 6, 5, "<w:t>") != 0)
            continue;
        const std::size_t tab = xml.find("<w:tab/>", at);
        const std::size_t text = xml.find("<w:t", at + label.size());
        if (tab == std::string::npos || text < tab)
            continue;
        const std::size_t start = xml.find('>', tab + 8) + 1;
        const std::size_t end = xml.find('<', start);
        answers.push_back(xml.substr(at - 1, 2) + xml.substr(start, end - start));
    }
    return answers;
}

class QuorvaneExamenSheets : public testing::Test {
protected:
    void SetUp() override { MakeProgramFolder(folder()); }

    fs::path folder() const { return m_scratch.path() / "programa"; }
    fs::path at(const std::string& name) const { return m_scratch.path() / name; }

    FinishedProgram make(const std::vector<std::string>& options,
                         const std::string& output = "examen.docx") {
        std::vector<std::string> arguments = {"--carpeta", folder().string(), "--semilla",
                                              "7",         "--salida",        at(output).string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return RunProgram(Examen, arguments, m_scratch.path());
    }

    std::vector<std::string> examsFiles() const {
        return fs::exists(folder() / "Exámenes") ? FolderNames(folder() / "Exámenes")
                                                 : std::vector<std::string>{};
    }

    ScratchFolder m_scratch;
};

int PdfPages(const std::string& bytes) {
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), int(bytes.size())));
    return document ? document->pages() : -1;
}

} // namespace

TEST_F(QuorvaneExamenSheets, WritesTheSheetsAndARecordWhoseRightLettersAreTheDocuments) {
    const FinishedProgram run = make({"--versiones", "3", "--hojas"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const ExamRecordReading reading = ReadExamRecordFile(at("examen.quorvane.json"));
    ASSERT_TRUE(reading.record) << reading.error;
    const ExamRecord& record = *reading.record;
    EXPECT_EQ(record.title, "Examen de Historia");
    EXPECT_EQ(record.paper, PaperA4);
    ASSERT_EQ(record.versions.size(), 3u);
    ASSERT_EQ(record.pages.size(), 3u) << "one page a version";
    EXPECT_EQ(PdfPages(ReadFile(at("examen-hojas.pdf"))), 3);

    // Every version's right letter points at the answer the question file names right.
    const std::vector<std::string> answers = DocumentAnswers(at("examen.docx"));
    ASSERT_EQ(answers.size(), 3u * 6u * 4u);
    std::size_t first = 0;
    for (const RecordVersion& version : record.versions) {
        ASSERT_EQ(version.questions.size(), 6u);
        for (const RecordQuestion& q : version.questions) {
            ASSERT_EQ(q.letters, "abcd");
            ASSERT_TRUE(q.right);
            // "Historia/q3.txt" holds "Uno de 3" as its right answer.
            ASSERT_EQ(q.file.size(), 15u) << q.file;
            ASSERT_EQ(q.file.substr(0, 10), "Historia/q") << q.file;
            const std::string expected =
                std::string(1, *q.right) + ")Uno de " + q.file.substr(10, 1);
            EXPECT_EQ(answers[first + std::size_t(*q.right - 'a')], expected)
                << "version " << version.letter << " question " << q.number;
            first += 4;
        }
    }

    // The copy in the program folder's exams, named with the exam's identifier.
    EXPECT_EQ(examsFiles(), std::vector<std::string>{"examen-" + record.exam + ".quorvane.json"});
    EXPECT_EQ(ReadFile(folder() / "Exámenes" / ("examen-" + record.exam + ".quorvane.json")),
              ReadFile(at("examen.quorvane.json")));
}

TEST_F(QuorvaneExamenSheets, LeaveTheDocumentAsItIsWithoutThem) {
    ASSERT_EQ(make({"--versiones", "2"}, "sin.docx").status, 0);
    ASSERT_EQ(make({"--versiones", "2", "--hojas"}, "con.docx").status, 0);
    EXPECT_EQ(ReadFile(at("con.docx")), ReadFile(at("sin.docx")));
    ASSERT_EQ(make({}, "una.docx").status, 0);
    EXPECT_EQ(FolderNames(m_scratch.path()),
              (std::vector<std::string>{"con-hojas.pdf", "con.docx", "con.quorvane.json",
                                        "programa", "sin.docx", "una.docx"}));
    EXPECT_EQ(examsFiles().size(), 1u);
}

TEST_F(QuorvaneExamenSheets, RefuseToWriteOverSheetsThatAreThereAndWriteNothing) {
    ASSERT_EQ(make({"--hojas"}).status, 0);
    const std::string document = ReadFile(at("examen.docx"));
    const std::string record = ReadFile(at("examen.quorvane.json"));
    const FinishedProgram again = make({"--hojas"});
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(again.err, "quorvane-examen: ya existe «" + at("examen-hojas.pdf").string() +
                             "» y no se escribe encima\n");
    EXPECT_EQ(ReadFile(at("examen.docx")), document);
    EXPECT_EQ(ReadFile(at("examen.quorvane.json")), record);
    EXPECT_EQ(examsFiles().size(), 1u);
}

TEST_F(QuorvaneExamenSheets, TakeTheSheetsAwayWhenTheDocumentCannotBeWritten) {
    fs::create_directories(at("examen.docx"));
    const FinishedProgram run = make({"--hojas"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(FolderNames(m_scratch.path()), (std::vector<std::string>{"examen.docx", "programa"}));
    EXPECT_TRUE(examsFiles().empty());
}

TEST_F(QuorvaneExamenSheets, GiveEveryStudentOfTheClassListASheetOnLetterPaper) {
    WriteFile(at("clase.csv"), "N\xBA;Apellidos y nombre\r\n21;N\xFA\xF1"
                               "ez, Ana\r\n22;Gil, Luis\r\n23;Pe\xF1"
                               "a, Eva\r\n");
    const FinishedProgram run = make(
        {"--hojas", "--versiones", "2", "--alumnos", at("clase.csv").string(), "--papel", "carta"});
    ASSERT_EQ(run.status, 0) << run.err;
    const ExamRecordReading reading = ReadExamRecordFile(at("examen.quorvane.json"));
    ASSERT_TRUE(reading.record) << reading.error;
    EXPECT_EQ(reading.record->paper, PaperLetter);
    ASSERT_EQ(reading.record->pages.size(), 3u);
    EXPECT_EQ(reading.record->pages[0].student, "21");
    EXPECT_EQ(reading.record->pages[0].studentName, "Núñez, Ana");
    EXPECT_EQ(reading.record->pages[1].version, "B");
    EXPECT_EQ(reading.record->pages[2].version, "A");
    const std::string pdf = ReadFile(at("examen-hojas.pdf"));
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(pdf.data(), int(pdf.size())));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pages(), 3);
    std::unique_ptr<poppler::page> page(document->create_page(2));
    EXPECT_NEAR(page->page_rect().width(), 612, 0.5);
    const poppler::byte_array text = page->text().to_utf8();
    EXPECT_NE(std::string(text.begin(), text.end()).find("Peña, Eva"), std::string::npos);
}

TEST_F(QuorvaneExamenSheets, GiveTheNumberGridAsManyDigitsAsAsked) {
    ASSERT_EQ(make({"--hojas", "--cifras-alumno", "10"}).status, 0);
    const ExamRecordReading reading = ReadExamRecordFile(at("examen.quorvane.json"));
    ASSERT_TRUE(reading.record) << reading.error;
    EXPECT_EQ(reading.record->pages[0].digits.size(), 100u);
}

struct RefusedSheets {
    const char* name;
    std::vector<std::string> options;
    std::string output;
    std::string message;
};

void PrintTo(const RefusedSheets& c, std::ostream* os) {
    *os << c.name;
}

class QuorvaneExamenRefusedSheets : public QuorvaneExamenSheets,
                                    public testing::WithParamInterface<RefusedSheets> {};

TEST_P(QuorvaneExamenRefusedSheets, SayWhyAndWriteNothing) {
    WriteFile(at("doble.csv"), "1;Ana\n2;Luis\n1;Eva\n");
    std::vector<std::string> options = GetParam().options;
    for (std::string& option : options)
        if (option == "DOBLE")
            option = at("doble.csv").string();
    const FinishedProgram run = make(options, GetParam().output);
    EXPECT_EQ(run.status, 2);
    std::string message = GetParam().message;
    if (const std::size_t place = message.find("DOBLE"); place != std::string::npos)
        message.replace(place, 5, at("doble.csv").string());
    EXPECT_EQ(run.err, "quorvane-examen: " + message + "\n");
    EXPECT_EQ(FolderNames(m_scratch.path()), (std::vector<std::string>{"doble.csv", "programa"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuorvaneExamenRefusedSheets,
    testing::Values(
        RefusedSheets{"ClassListWithoutSheets",
                      {"--alumnos", "DOBLE"},
                      "examen.docx",
                      "--papel, --cifras-alumno y --alumnos van con --hojas"},
        RefusedSheets{"PaperWithoutSheets",
                      {"--papel", "carta"},
                      "examen.docx",
                      "--papel, --cifras-alumno y --alumnos van con --hojas"},
        RefusedSheets{"UnknownPaper",
                      {"--hojas", "--papel", "a3"},
                      "examen.docx",
                      "--papel ha de ser a4 o carta, no «a3»"},
        RefusedSheets{"ElevenDigits",
                      {"--hojas", "--cifras-alumno", "11"},
                      "examen.docx",
                      "--cifras-alumno necesita un número de 0 a 10, no «11»"},
        RefusedSheets{"NumberTwiceInTheClassList",
                      {"--hojas", "--alumnos", "DOBLE"},
                      "examen.docx",
                      "la lista de la clase «DOBLE»: línea 3: el número 1 ya está en la línea 1"}));
