// Runs the built quorvane-examen on small program folders made here, and reads the documents it
// writes.

#include "support/run_program.h"
#include "support/scoped_environment.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"
#include "support/zip_reader.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path Examen = QUORVANE_EXAMEN_PATH;

/// A question file: an identifier, an empty line, the question, then its answers, CR LF ends.
std::string QuestionFile(const std::string& id, const std::string& question,
                         const std::vector<std::string>& answers) {
    std::string text = id + "\r\n\r\n" + question + "\r\n";
    for (const std::string& answer : answers)
        text += answer + "\r\n";
    return text;
}

/// A program folder with two groups ("Biología" first, then "Historia"), eight questions in
/// each, a count list whose default is 3, and saved format rows.
void MakeProgramFolder(const fs::path& root) {
    for (int i = 1; i <= 8; ++i) {
        const std::string n = std::to_string(i);
        WriteFile(root / "Preguntas" / "Biología" / ("bio" + n + ".txt"),
                  QuestionFile("BIO-" + n, "Pregunta de biología " + n,
                               {"Bio " + n + " uno", "Bio " + n + " dos", "Bio " + n + " tres",
                                "Bio " + n + " cuatro"}));
        WriteFile(root / "Preguntas" / "Historia" / ("his" + n + ".txt"),
                  QuestionFile("HIS-" + n, "Pregunta de historia " + n,
                               {"His " + n + " uno", "His " + n + " dos"}));
    }
    const fs::path config = root / "datos configuracion";
    // Windows-1252, as the program writes them: "Examen de Biología" with an i acute.
    WriteFile(config / "titulo1.txt", "Examen de Biolog\xED"
                                      "a\r\nArial\r\n16\r\n");
    WriteFile(config / "titulo2.txt", "Nombre: ________\r\nArial\r\n11\r\n");
    WriteFile(config / "titulo3.txt", "\r\nArial\r\n10\r\n");
    WriteFile(config / "preguntas.txt", "Liberation Serif\r\n12\r\n");
    WriteFile(config / "respuestas.txt", "Liberation Serif\r\n11\r\n");
    WriteFile(config / "numeropreguntas.txt", "3\r\n5\r\n8\r\n");
}

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

/// The main part of a written .docx, parsed; what the tests ask of it.
class WrittenExam {
public:
    /// The main part, or another part of the document by its name in the container.
    explicit WrittenExam(const fs::path& docx, const std::string& name = "word/document.xml") {
        const std::string bytes = ReadFile(docx);
        const ZipArchive archive = ReadZip(bytes);
        if (!archive.ok()) {
            ADD_FAILURE() << docx << " is not a sound zip: " << archive.error;
            return;
        }
        const ZipEntry* part = archive.find(name);
        const std::string xml = part ? part->data : std::string();
        m_doc.reset(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), name.c_str(), nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR));
        EXPECT_NE(m_doc, nullptr) << name << " of " << docx << " does not parse";
    }

    bool valid() const { return m_doc != nullptr; }

    /// String values of what an XPath expression selects ("w" is WordprocessingML).
    std::vector<std::string> select(const std::string& expression) const {
        std::vector<std::string> values;
        if (!m_doc)
            return values;
        xmlXPathContext* context = xmlXPathNewContext(m_doc.get());
        xmlXPathRegisterNs(context, BAD_CAST "w",
                           BAD_CAST "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
        xmlXPathRegisterNs(context, BAD_CAST "r",
                           BAD_CAST
                           "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
        xmlXPathObject* result = xmlXPathEvalExpression(BAD_CAST expression.c_str(), context);
        if (result && result->nodesetval) {
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
                xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
                values.emplace_back(content ? reinterpret_cast<const char*>(content) : "");
                xmlFree(content);
            }
        }
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(context);
        return values;
    }

    /// Each body paragraph's text, TAB as "\t".
    std::vector<std::string> paragraphs() const {
        std::vector<std::string> texts;
        const std::size_t count = select("/w:document/w:body/w:p").size();
        for (std::size_t i = 1; i <= count; ++i) {
            const std::string p = "/w:document/w:body/w:p[" + std::to_string(i) + "]";
            std::string text;
            for (const std::string& piece :
                 select(p + "/w:r/w:t | " + p + "/w:r/w:tab | " + p + "/w:r/w:br"))
                text += piece.empty() ? "\t" : piece;
            texts.push_back(text);
        }
        return texts;
    }

    /// The paragraph texts that are questions ("1.\t...") in document order.
    std::vector<std::string> questions() const {
        std::vector<std::string> found;
        for (const std::string& p : paragraphs())
            if (!p.empty() && std::isdigit(static_cast<unsigned char>(p[0])))
                found.push_back(p);
        return found;
    }

    /// The paragraph texts that are answers ("a)\t...").
    std::vector<std::string> answers() const {
        std::vector<std::string> found;
        for (const std::string& p : paragraphs())
            if (p.size() > 2 && p[1] == ')' && p[2] == '\t')
                found.push_back(p);
        return found;
    }

private:
    std::unique_ptr<xmlDoc, XmlDocFree> m_doc;
};

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

class QuorvaneExamen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_scratch.path().empty());
        MakeProgramFolder(folder());
    }

    fs::path folder() const { return m_scratch.path() / "programa"; }
    fs::path output() const { return m_scratch.path() / "examen.docx"; }

    FinishedProgram examen(std::vector<std::string> arguments) {
        return RunProgram(Examen, arguments, m_scratch.path());
    }

    /// Runs with the folder, a fixed seed and the output, then the given options.
    FinishedProgram make(const std::vector<std::string>& options, const std::string& seed = "1") {
        std::vector<std::string> arguments = {"--carpeta", folder().string(), "--semilla",
                                              seed,        "--salida",        output().string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return examen(arguments);
    }

    ScratchFolder m_scratch;
};

} // namespace

TEST_F(QuorvaneExamen, MakesTheExamOfTheFirstGroupWithTheCountListAndTheSavedRows) {
    const FinishedProgram run = make({});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    WrittenExam exam(output());
    ASSERT_TRUE(exam.valid());

    const std::vector<std::string> paragraphs = exam.paragraphs();
    ASSERT_GE(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs[0], "Examen de Biología");
    EXPECT_EQ(paragraphs[1], "Nombre: ________");
    // The empty third title is left out; three questions of the first group, four answers each.
    const std::vector<std::string> questions = exam.questions();
    ASSERT_EQ(questions.size(), 3u);
    std::set<std::string> distinct;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        EXPECT_TRUE(StartsWith(questions[i], std::to_string(i + 1) + ".\tPregunta de biología "))
            << questions[i];
        distinct.insert(questions[i].substr(3));
    }
    EXPECT_EQ(distinct.size(), 3u);
    const std::vector<std::string> answers = exam.answers();
    ASSERT_EQ(answers.size(), 12u);
    EXPECT_TRUE(StartsWith(answers[0], "a)\tBio ")) << answers[0];
    EXPECT_TRUE(StartsWith(answers[3], "d)\tBio ")) << answers[3];

    EXPECT_EQ(exam.select("//w:p[1]/w:r/w:rPr/w:rFonts/@w:ascii"),
              std::vector<std::string>{"Arial"});
    EXPECT_EQ(exam.select("//w:p[1]/w:r/w:rPr/w:sz/@w:val"), std::vector<std::string>{"32"});
    EXPECT_EQ(exam.select("//w:p[3]/w:r/w:rPr/w:rFonts/@w:ascii"),
              std::vector<std::string>{"Liberation Serif"});
    // The label and the text of the first answer.
    EXPECT_EQ(exam.select("//w:p[4]/w:r/w:rPr/w:sz/@w:val"),
              (std::vector<std::string>{"22", "22"}));
    EXPECT_TRUE(exam.select("//w:b").empty());
    EXPECT_EQ(exam.select("//w:sectPr/w:cols/@w:num"), std::vector<std::string>{"1"});
}

TEST_F(QuorvaneExamen, RepeatsTheExamForASeedAndDrawsAnotherWithout) {
    ASSERT_EQ(make({}, "42").status, 0);
    const std::string first = ReadFile(output());
    ASSERT_EQ(make({}, "42").status, 0);
    EXPECT_EQ(ReadFile(output()), first);
    ASSERT_EQ(make({}, "43").status, 0);
    EXPECT_NE(ReadFile(output()), first);

    // Seeded from the clock: two runs draw two different exams (8 * 7 * 6 question orders
    // times 24^3 answer orders make a repeat all but impossible).
    const std::vector<std::string> unseeded = {"--carpeta", folder().string(), "--salida",
                                               output().string()};
    ASSERT_EQ(examen(unseeded).status, 0);
    const std::string clockFirst = ReadFile(output());
    ASSERT_EQ(examen(unseeded).status, 0);
    EXPECT_NE(ReadFile(output()), clockFirst);
}

struct OptionCase {
    const char* name;
    std::vector<std::string> options;
    std::size_t questions;
    std::size_t answers;
    std::string questionStart;
    std::vector<std::string> columns;   // w:num, then w:sep when there is one
    std::vector<std::string> margins;   // top, right, bottom, left
    std::vector<std::string> boldTexts; // texts of the bold runs
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

class QuorvaneExamenOptions : public QuorvaneExamen,
                              public testing::WithParamInterface<OptionCase> {};

const std::vector<std::string> NormalMargins = {"1417", "1701", "1417", "1701"};

TEST_P(QuorvaneExamenOptions, ShapeTheDocument) {
    const OptionCase& c = GetParam();
    const FinishedProgram run = make(c.options);
    ASSERT_EQ(run.status, 0) << run.err;
    WrittenExam exam(output());
    ASSERT_TRUE(exam.valid());
    const std::vector<std::string> questions = exam.questions();
    EXPECT_EQ(questions.size(), c.questions);
    for (const std::string& q : questions)
        EXPECT_NE(q.find(c.questionStart), std::string::npos) << q;
    EXPECT_EQ(exam.answers().size(), c.answers);
    EXPECT_EQ(exam.select("//w:sectPr/w:cols/@w:num | //w:sectPr/w:cols/@w:sep"), c.columns);
    EXPECT_EQ(exam.select("//w:sectPr/w:pgMar/@w:top | //w:sectPr/w:pgMar/@w:right | "
                          "//w:sectPr/w:pgMar/@w:bottom | //w:sectPr/w:pgMar/@w:left"),
              c.margins);
    std::vector<std::string> bold = exam.select("//w:r[w:rPr/w:b]/w:t");
    bold.erase(std::unique(bold.begin(), bold.end()), bold.end());
    if (!c.boldTexts.empty() && c.boldTexts.front() == "*questions*")
        EXPECT_EQ(bold.size(), 2 * c.questions)
            << "every question line, its number and its text, in bold, nothing else";
    else
        EXPECT_EQ(bold, c.boldTexts);
}

INSTANTIATE_TEST_SUITE_P(
    Options, QuorvaneExamenOptions,
    testing::Values(
        OptionCase{"Group",
                   {"--grupo", "Historia"},
                   3,
                   6,
                   ".\tPregunta de historia ",
                   {"1"},
                   NormalMargins,
                   {}},
        OptionCase{"GroupWithEquals",
                   {"--grupo=Historia"},
                   3,
                   6,
                   ".\tPregunta de historia ",
                   {"1"},
                   NormalMargins,
                   {}},
        OptionCase{"Count",
                   {"--preguntas", "5"},
                   5,
                   20,
                   ".\tPregunta de biología ",
                   {"1"},
                   NormalMargins,
                   {}},
        OptionCase{"CountAboveTheFilesTakesThemAll",
                   {"--preguntas", "50"},
                   8,
                   32,
                   ".\tPregunta de biología ",
                   {"1"},
                   NormalMargins,
                   {}},
        OptionCase{"CountZeroGivesTheTitlesAlone",
                   {"--preguntas", "0"},
                   0,
                   0,
                   "",
                   {"1"},
                   NormalMargins,
                   {}},
        // The titles in a section of one column, the questions in one of two.
        OptionCase{"TwoColumnsWithLine",
                   {"--dos-columnas", "--linea-entre-columnas"},
                   3,
                   12,
                   ".\tPregunta",
                   {"1", "2", "1"},
                   {"1417", "1701", "1417", "1701", "1417", "1701", "1417", "1701"},
                   {}},
        OptionCase{"LineWithoutTwoColumns",
                   {"--linea-entre-columnas"},
                   3,
                   12,
                   ".\tPregunta",
                   {"1"},
                   NormalMargins,
                   {}},
        OptionCase{"NarrowMargins",
                   {"--reducir-margenes"},
                   3,
                   12,
                   ".\tPregunta",
                   {"1"},
                   {"800", "800", "800", "800"},
                   {}},
        OptionCase{
            "WithoutAnswers", {"--sin-respuestas"}, 3, 0, ".\tPregunta", {"1"}, NormalMargins, {}},
        OptionCase{"BoldTitles",
                   {"--negrita", "1,2"},
                   3,
                   12,
                   ".\tPregunta",
                   {"1"},
                   NormalMargins,
                   {"Examen de Biología", "Nombre: ________"}},
        OptionCase{"BoldQuestions",
                   {"--negrita", "4,4"},
                   3,
                   12,
                   ".\tPregunta",
                   {"1"},
                   NormalMargins,
                   {"*questions*"}},
        OptionCase{"LaterOptionWins",
                   {"--preguntas", "7", "--preguntas", "2"},
                   2,
                   8,
                   ".\tPregunta",
                   {"1"},
                   NormalMargins,
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuorvaneExamen, BoldAnswersRowMakesEveryAnswerBold) {
    ASSERT_EQ(make({"--negrita", "5"}).status, 0);
    WrittenExam exam(output());
    // The label, the TAB and the answer text: every run of an answer paragraph is bold.
    const std::string answer = "//w:p[w:r/w:tab][w:r[1]/w:t[substring(., string-length(.)) = ')']]";
    EXPECT_EQ(exam.select(answer + "[w:r[not(w:rPr/w:b)]]").size(), 0u);
    EXPECT_EQ(exam.select(answer).size(), 12u);
}

TEST_F(QuorvaneExamen, TakesDefaultsForWhatTheSettingsFilesLack) {
    fs::remove_all(folder() / "datos configuracion");
    WriteFile(folder() / "datos configuracion" / "titulo1.txt", "Solo el título\r\n");
    // Without a count list the program offers 10, 20, 30 and takes 10: all eight questions.
    const FinishedProgram run = make({});
    ASSERT_EQ(run.status, 0) << run.err;
    WrittenExam exam(output());
    EXPECT_EQ(exam.paragraphs().front(), "Solo el título");
    EXPECT_EQ(exam.questions().size(), 8u);
    // Times New Roman 12 is the document's own default, so no run names a font or a size.
    EXPECT_FALSE(exam.select("//w:r/w:t").empty());
    EXPECT_EQ(exam.select("//w:rFonts | //w:sz"), std::vector<std::string>{});
}

TEST_F(QuorvaneExamen, AnEmptyFirstTitleStillHasTheFontAndSizeOfItsRow) {
    WriteFile(folder() / "datos configuracion" / "titulo1.txt", "\r\nArial\r\n16\r\n");
    ASSERT_EQ(make({}).status, 0);
    WrittenExam exam(output());
    ASSERT_TRUE(exam.valid());
    EXPECT_EQ(exam.paragraphs().front(), "");
    EXPECT_EQ(exam.select("//w:p[1]/w:pPr/w:rPr/w:rFonts/@w:ascii"),
              std::vector<std::string>{"Arial"});
    EXPECT_EQ(exam.select("//w:p[1]/w:pPr/w:rPr/w:sz/@w:val"), std::vector<std::string>{"32"});
}

TEST_F(QuorvaneExamen, UsesTheFolderOfTheExecutableByDefault) {
    const fs::path copy = folder() / "quorvane-examen";
    fs::copy_file(Examen, copy);
    const FinishedProgram run =
        RunProgram(copy, {"--semilla", "5", "--salida", output().string()}, m_scratch.path());
    ASSERT_EQ(run.status, 0) << run.err;
    WrittenExam exam(output());
    EXPECT_EQ(exam.paragraphs().front(), "Examen de Biología");
    EXPECT_EQ(exam.questions().size(), 3u);
}

TEST_F(QuorvaneExamen, PrintsTheHelpInSpanishAndWritesNothing) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"},
          std::vector<std::string>{"--preguntas", "mal", "-h", "--salida", output().string()}}) {
        const FinishedProgram run = examen(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(StartsWith(run.out, "Uso: quorvane-examen")) << run.out;
        for (const char* option :
             {"--carpeta", "--grupo", "--preguntas", "--dos-columnas", "--linea-entre-columnas",
              "--reducir-margenes", "--sin-respuestas", "--negrita", "--semilla", "--salida",
              "--versiones", "--clave", "NOMBRE:N", "FICHERO.pdf", "--hojas", "--papel",
              "--cifras-alumno", "--alumnos"})
            EXPECT_NE(run.out.find(option), std::string::npos) << option;
        EXPECT_FALSE(fs::exists(output()));
    }
}

struct ErrorCase {
    const char* name;
    std::vector<std::string> arguments; // "@" stands for the fixture's program folder
    std::string messagePart;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class QuorvaneExamenErrors : public QuorvaneExamen,
                             public testing::WithParamInterface<ErrorCase> {};

TEST_P(QuorvaneExamenErrors, ExitWithStatusTwoAndOneSpanishLineAndKeepTheOutput) {
    const ErrorCase& c = GetParam();
    WriteFile(output(), "examen anterior");
    std::vector<std::string> arguments;
    for (const std::string& a : c.arguments) {
        if (a == "@")
            arguments.push_back(folder().string());
        else if (a == "#")
            arguments.push_back(output().string());
        else
            arguments.push_back(a);
    }
    const FinishedProgram run = examen(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(StartsWith(run.err, "quorvane-examen: ")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.messagePart), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(output()), "examen anterior");
    // Nothing half-written beside the output either.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_scratch.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"examen.docx", "programa"}));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, QuorvaneExamenErrors,
    testing::Values(
        ErrorCase{"NoOutput", {"--carpeta", "@"}, "falta --salida"},
        ErrorCase{"UnknownOption", {"--colores", "--salida", "#"}, "opción desconocida: --colores"},
        ErrorCase{"StrayArgument", {"examen.docx", "--salida", "#"}, "argumento de más"},
        ErrorCase{
            "MissingValue", {"--salida", "#", "--grupo"}, "falta el valor de la opción --grupo"},
        ErrorCase{"FlagWithValue", {"--dos-columnas=1", "--salida", "#"}, "no lleva valor"},
        ErrorCase{"CountNotANumber", {"--preguntas", "diez", "--salida", "#"}, "«diez»"},
        ErrorCase{"CountNegative", {"--preguntas", "-1", "--salida", "#"}, "0 a 32767"},
        ErrorCase{"CountTooLarge", {"--preguntas", "32768", "--salida", "#"}, "0 a 32767"},
        ErrorCase{"CountWithBlank", {"--preguntas", " 5", "--salida", "#"}, "0 a 32767"},
        ErrorCase{"BoldRowZero", {"--negrita", "0", "--salida", "#"}, "del 1 al 5"},
        ErrorCase{"BoldRowSix", {"--negrita", "1,6", "--salida", "#"}, "del 1 al 5"},
        ErrorCase{"BoldTrailingComma", {"--negrita", "1,", "--salida", "#"}, "del 1 al 5"},
        ErrorCase{"BoldEmpty", {"--negrita=", "--salida", "#"}, "del 1 al 5"},
        ErrorCase{"SeedNegative", {"--semilla", "-3", "--salida", "#"}, "0 a 4294967295"},
        ErrorCase{"SeedTooLarge", {"--semilla", "4294967296", "--salida", "#"}, "0 a 4294967295"},
        ErrorCase{"UnknownGroupListsTheGroups",
                  {"--carpeta", "@", "--grupo", "Química", "--salida", "#"},
                  "no existe el grupo «Química»; los grupos son: Biología, Historia"},
        ErrorCase{"GroupInOtherCase",
                  {"--carpeta", "@", "--grupo", "historia", "--salida", "#"},
                  "no existe el grupo"},
        ErrorCase{
            "MissingProgramFolder", {"--carpeta", "/no/existe", "--salida", "#"}, "no existe"},
        ErrorCase{"ProgramFolderIsAFile", {"--carpeta", "#", "--salida", "#"}, "no es una carpeta"},
        ErrorCase{"OutputInMissingFolderSaysWhy",
                  {"--carpeta", "@", "--salida", "/no/existe/examen.docx"},
                  "no se puede escribir «/no/existe/examen.docx»: No existe el fichero o el "
                  "directorio"},
        ErrorCase{
            "OutputIsAFolderSaysWhy", {"--carpeta", "@", "--salida", "@"}, "»: Es un directorio"},
        ErrorCase{"OutputNeitherDocxNorPdf",
                  {"--carpeta", "@", "--salida", "/no/existe/examen.txt"},
                  "--salida ha de terminar en .docx o en .pdf, no «examen.txt»"},
        ErrorCase{"ControlCharactersStayOnOneLine",
                  {"--carpeta", "@", "--grupo", "uno\ndos\rtres", "--salida", "#"},
                  "«uno?dos?tres»"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuorvaneExamen, AGroupNameEndingInABlankIsToldApartInTheListOfGroups) {
    WriteFile(folder() / "Preguntas" / "Historia " / "h.txt", QuestionFile("H", "¿H?", {"1"}));
    const FinishedProgram run = make({"--grupo", "Química"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "quorvane-examen: no existe el grupo «Química»; los grupos son: Biología, "
                       "Historia, «Historia »\n");
}

TEST_F(QuorvaneExamen, ReadOnlyOutputFolderSaysPermissionDenied) {
    // Root too: the rights bits of a folder decide, as those of a read-only file do.
    const fs::path locked = m_scratch.path() / "cerrada";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const FinishedProgram run = make({"--salida", (locked / "examen.docx").string()});
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("no se puede escribir «" + (locked / "examen.docx").string() +
                           "»: Permiso denegado"),
              std::string::npos)
        << run.err;
}

TEST_F(QuorvaneExamen, OutputThatIsNoRegularFileIsRefusedWithTheReason) {
    const fs::path fifo = m_scratch.path() / "tuberia.docx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path dangling = m_scratch.path() / "roto.docx";
    fs::create_symlink("ninguno.docx", dangling);
    for (const auto& [output, reason] :
         {std::pair{fifo, std::string("no es un fichero regular")},
          std::pair{dangling, std::string("No existe el fichero o el directorio")}}) {
        const FinishedProgram run =
            examen({"--carpeta", folder().string(), "--salida", output.string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "quorvane-examen: no se puede escribir «" + output.string() +
                               "»: " + reason + "\n");
    }
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_FALSE(fs::exists(m_scratch.path() / "ninguno.docx"));
}

struct WarningCase {
    const char* name;
    std::vector<std::string> options;
    std::string warning; // the one line expected on standard error
    std::size_t questions;
};

void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << c.name;
}

class QuorvaneExamenWarnings : public QuorvaneExamen,
                               public testing::WithParamInterface<WarningCase> {};

TEST_P(QuorvaneExamenWarnings, GiveOneLineAndStillWriteTheExam) {
    const WarningCase& c = GetParam();
    fs::create_directories(folder() / "Preguntas" / "Vacío");
    const FinishedProgram run = make(c.options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "quorvane-examen: aviso: " + c.warning + "\n");
    WrittenExam exam(output());
    ASSERT_TRUE(exam.valid());
    EXPECT_EQ(exam.questions().size(), c.questions);
}

INSTANTIATE_TEST_SUITE_P(
    Warnings, QuorvaneExamenWarnings,
    testing::Values(
        WarningCase{"FewerQuestionsThanAsked",
                    {"--preguntas", "50"},
                    "el grupo «Biología» solo tiene 8 preguntas: el examen lleva 8 en vez de 50",
                    8},
        WarningCase{"EmptyGroup",
                    {"--grupo", "Vacío"},
                    "el grupo «Vacío» no tiene preguntas: el examen solo lleva los títulos",
                    0},
        WarningCase{"LineBetweenColumnsWithoutTwoColumns",
                    {"--linea-entre-columnas"},
                    "--linea-entre-columnas no hace nada sin --dos-columnas",
                    3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuorvaneExamen, ReadsLfFilesAndWarnsOncePerFileCutToTheReadingLimits) {
    const fs::path group = folder() / "Preguntas" / "Largo";
    // Written on Linux: LF line ends.
    WriteFile(group / "corta.txt", "C1\n\n¿Corta?\nsí\nno\n");
    // A question line of 70,000 bytes keeps its first 64 KiB.
    WriteFile(group / "linea.txt", "L1\n\n" + std::string(70000, 'Q') + "\nuno\ndos\n");
    // 1.2 MB: only the first MiB is read, the answers in it.
    std::string large = "G1\n\n¿Grande?\n";
    for (int k = 0; k < 20; ++k)
        large += std::string(60000, char('a' + k)) + "\n";
    WriteFile(group / "grande.txt", large);

    const FinishedProgram run = make({"--grupo", "Largo", "--preguntas", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> warnings;
    for (std::size_t start = 0, end; (end = run.err.find('\n', start)) != std::string::npos;
         start = end + 1)
        warnings.push_back(run.err.substr(start, end - start));
    std::sort(warnings.begin(), warnings.end());
    const std::string tail = "» del grupo «Largo» es demasiado largo: el examen lleva solo una "
                             "parte de su texto";
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"quorvane-examen: aviso: el fichero «grande.txt" + tail,
                                        "quorvane-examen: aviso: el fichero «linea.txt" + tail}));

    WrittenExam exam(output());
    ASSERT_TRUE(exam.valid());
    std::set<std::string> questions;
    for (const std::string& question : exam.questions())
        questions.insert(question.substr(3));
    EXPECT_EQ(questions,
              (std::set<std::string>{"¿Corta?", std::string(64 * 1024, 'Q'), "¿Grande?"}));
    // Two answers each for the short files, 18 of the large one (17 whole, one in part).
    EXPECT_EQ(exam.answers().size(), 2u + 2u + 18u);
}

TEST_F(QuorvaneExamen, AsManyQuestionsAsTheGroupHoldsGiveNoWarning) {
    const FinishedProgram run =
        make({"--preguntas", "8", "--dos-columnas", "--linea-entre-columnas"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

/// The lines a run wrote to standard error, each without its line end.
std::vector<std::string> ErrorLines(const FinishedProgram& run) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = run.err.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(run.err.substr(start, end - start));
    return lines;
}

struct CountListCase {
    const char* name;
    std::string bytes;     // of numeropreguntas.txt
    std::string warning;   // after "aviso: " and the file's path; empty: none
    std::size_t questions; // in the exam
};

void PrintTo(const CountListCase& c, std::ostream* os) {
    *os << c.name;
}

class QuorvaneExamenCountList : public QuorvaneExamen,
                                public testing::WithParamInterface<CountListCase> {};

TEST_P(QuorvaneExamenCountList, TakesTheFirstUsableEntryAndSaysWhichLineGaveNone) {
    const CountListCase& c = GetParam();
    const fs::path list = folder() / "datos configuracion" / "numeropreguntas.txt";
    WriteFile(list, c.bytes);
    const FinishedProgram run =
        examen({"--carpeta", folder().string(), "--semilla", "1", "--salida", output().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    if (c.warning.empty())
        EXPECT_EQ(run.err, "");
    else
        EXPECT_EQ(run.err, "quorvane-examen: aviso: la línea 1 de «" + list.string() + "» " +
                               c.warning + "\n");
    WrittenExam exam(output());
    ASSERT_TRUE(exam.valid());
    EXPECT_EQ(exam.questions().size(), c.questions);
}

INSTANTIATE_TEST_SUITE_P(
    CountLists, QuorvaneExamenCountList,
    testing::Values(CountListCase{"FirstEntry", "3\r\n5\r\n", "", 3},
                    CountListCase{"Word", "diez\r\n5\r\n",
                                  "(«diez») no da un número de preguntas: se usa la línea 2 (5)",
                                  5},
                    CountListCase{"Negative", "-5\r\n6\r\n",
                                  "(«-5») no da un número de preguntas: se usa la línea 2 (6)", 6},
                    CountListCase{"OutOfRange", "40000\r\n\r\n4\r\n",
                                  "(«40000») no da un número de preguntas: se usa la línea 3 (4)",
                                  4},
                    CountListCase{"EmptyLine", "\r\n2\r\n",
                                  "(«») no da un número de preguntas: se usa la línea 2 (2)", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuorvaneExamen, ACountListWithoutAnyCountIsRefusedUnlessACountIsAsked) {
    const fs::path list = folder() / "datos configuracion" / "numeropreguntas.txt";
    WriteFile(list, "diez\r\n\r\n-1\r\n0\r\n");
    WriteFile(output(), "examen anterior");
    const FinishedProgram run = make({});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "quorvane-examen: ninguna línea de «" + list.string() +
                           "» da un número de preguntas (1 o más); pida uno con --preguntas N\n");
    EXPECT_EQ(ReadFile(output()), "examen anterior");

    const FinishedProgram asked = make({"--preguntas", "2"});
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_EQ(asked.err, "");
}

TEST_F(QuorvaneExamen, HugeListFilesAreReadInPartAndSaidSoOnce) {
    const fs::path config = folder() / "datos configuracion";
    std::string counts = "4\r\n";
    std::string titles;
    for (int i = 0; i < 3000; ++i) {
        counts += "5\r\n";
        titles += "Examen\r\n";
    }
    WriteFile(config / "numeropreguntas.txt", counts);
    WriteFile(config / "posiblestitulo2.txt", titles);
    const FinishedProgram run = make({});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string tail =
        "» es demasiado largo: solo se toman sus primeras 1000 líneas (1 MiB como mucho)";
    EXPECT_EQ(ErrorLines(run),
              (std::vector<std::string>{"quorvane-examen: aviso: el fichero «" +
                                            (config / "numeropreguntas.txt").string() + tail,
                                        "quorvane-examen: aviso: el fichero «" +
                                            (config / "posiblestitulo2.txt").string() + tail}));
    EXPECT_EQ(WrittenExam(output()).questions().size(), 4u);
}

TEST_F(QuorvaneExamen, FilesWithoutAQuestionLineOrAnswersArePrintedAndWarnedAbout) {
    const fs::path group = folder() / "Preguntas" / "Cortas";
    WriteFile(group / "a.txt", QuestionFile("A1", "¿Normal?", {"sí", "no"}));
    WriteFile(group / "b.txt", "B1\r\nnota\r\n");
    WriteFile(group / "c.txt", "C1\r\n\r\n¿Sin respuestas?\r\n");
    for (const std::vector<std::string>& more :
         {std::vector<std::string>{}, std::vector<std::string>{"--versiones", "2"}}) {
        std::vector<std::string> options = {"--grupo", "Cortas", "--preguntas", "3"};
        options.insert(options.end(), more.begin(), more.end());
        const FinishedProgram run = make(options);
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::string> warnings = ErrorLines(run);
        std::sort(warnings.begin(), warnings.end());
        EXPECT_EQ(warnings,
                  (std::vector<std::string>{
                      "quorvane-examen: aviso: el fichero «b.txt» del grupo «Cortas» no tiene "
                      "línea de pregunta (la tercera): el examen la lleva sin pregunta ni "
                      "respuestas",
                      "quorvane-examen: aviso: el fichero «c.txt» del grupo «Cortas» no tiene "
                      "respuestas: el examen la lleva sin ellas"}));
        EXPECT_EQ(WrittenExam(output()).questions().size(), more.empty() ? 3u : 6u);
    }
}

TEST_F(QuorvaneExamen, UnreadableQuestionFileIsLeftOutNamedAndReplaced) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file without read rights";
    const fs::path group = folder() / "Preguntas" / "Cerrada";
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        WriteFile(group / name, QuestionFile(name, std::string("¿") + name + "?", {"1", "2"}));
    fs::permissions(group / "b.txt", fs::perms::none);
    const std::string leftOut = "quorvane-examen: aviso: el fichero «b.txt» del grupo «Cerrada» "
                                "no se puede leer: Permiso denegado; el examen no lo lleva";

    // All three asked: the exam is a question shorter, and says so.
    FinishedProgram run = make({"--grupo", "Cerrada", "--preguntas", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ErrorLines(run),
              (std::vector<std::string>{leftOut, "quorvane-examen: aviso: el examen lleva 2 "
                                                 "preguntas del grupo «Cerrada» en vez de 3: no "
                                                 "quedan más ficheros que se puedan leer"}));
    EXPECT_EQ(WrittenExam(output()).questions().size(), 2u);
    run = make({"--grupo", "Cerrada:3", "--grupo", "Biología:1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ErrorLines(run).size(), 2u) << run.err;
    EXPECT_EQ(WrittenExam(output()).questions().size(), 3u);

    // Two of three: whenever b is drawn, the other file takes its place.
    bool replaced = false;
    for (int seed = 1; seed <= 6; ++seed) {
        for (const char* versions : {"1", "2"}) {
            run = make({"--grupo", "Cerrada", "--preguntas", "2", "--versiones", versions},
                       std::to_string(seed));
            ASSERT_EQ(run.status, 0) << run.err;
            const std::vector<std::string> lines = ErrorLines(run);
            EXPECT_TRUE(lines.empty() || lines == std::vector<std::string>{leftOut}) << run.err;
            replaced = replaced || !lines.empty();
            const std::vector<std::string> questions = WrittenExam(output()).questions();
            EXPECT_EQ(questions.size(), std::string(versions) == "1" ? 2u : 4u);
            for (const std::string& question : questions)
                EXPECT_EQ(question.find("b.txt"), std::string::npos) << question;
        }
    }
    EXPECT_TRUE(replaced) << "no seed drew the closed file";
}

/// The exam maker installed in a scratch folder (usr/bin, with a sample in usr/share/quorvane),
/// so that without --carpeta it works on the teacher's own folder under $HOME.
class InstalledExamen : public QuorvaneExamen {
protected:
    void SetUp() override {
        QuorvaneExamen::SetUp();
        fs::create_directories(bin());
        fs::copy_file(Examen, bin() / "quorvane-examen");
        MakeProgramFolder(m_scratch.path() / "usr" / "share" / "quorvane");
    }
    fs::path bin() const { return m_scratch.path() / "usr" / "bin"; }
    FinishedProgram installed(const fs::path& home) {
        ScopedEnvironment homeVariable("HOME", home.string());
        ScopedEnvironment noConfig("XDG_CONFIG_HOME", std::nullopt);
        return RunProgram(bin() / "quorvane-examen", {"--salida", output().string()},
                          m_scratch.path());
    }
};

TEST_F(InstalledExamen, MakesTheTeachersFolderAtTheFirstStart) {
    const fs::path home = m_scratch.path() / "casa";
    fs::create_directories(home);
    const FinishedProgram run = installed(home);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_directory(home / "Quorvane" / "Preguntas" / "Biología"));
}

TEST_F(InstalledExamen, SaysWhyTheProgramFolderCannotBeMadeWhenHomeIsAFile) {
    const fs::path home = m_scratch.path() / "casa";
    WriteFile(home, "no soy una carpeta");
    const FinishedProgram run = installed(home);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "quorvane-examen: no se puede crear la carpeta del programa «" +
                           (home / "Quorvane").string() +
                           "»: No es un directorio; indique otra carpeta con --carpeta "
                           "CARPETA\n");
    EXPECT_FALSE(fs::exists(output()));
}

TEST_F(InstalledExamen, SaysWhyTheProgramFolderCannotBeMadeInAReadOnlyHome) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const fs::path home = m_scratch.path() / "casa";
    fs::create_directories(home);
    fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);
    const FinishedProgram run = installed(home);
    fs::permissions(home, fs::perms::owner_all);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "quorvane-examen: no se puede crear la carpeta del programa «" +
                           (home / "Quorvane").string() +
                           "»: Permiso denegado; indique otra carpeta con --carpeta CARPETA\n");
}

TEST_F(QuorvaneExamen, PrintsItsVersion) {
    const FinishedProgram run = examen({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "quorvane-examen 1.00\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(QuorvaneExamen, WritesTheDocumentToStandardOutputForADash) {
    const FinishedProgram toFile = make({});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    const std::string fromFile = ReadFile(output());
    fs::remove(output());

    const FinishedProgram run =
        examen({"--carpeta", folder().string(), "--semilla", "1", "--salida", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The same document, byte for byte, and no file of that name.
    EXPECT_EQ(run.out, fromFile);
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_FALSE(fs::exists(m_scratch.path() / "-"));
}

TEST_F(QuorvaneExamen, FailsOnAProgramFolderWithoutGroups) {
    fs::remove_all(folder() / "Preguntas");
    const FinishedProgram run = make({});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("no hay ningún grupo de preguntas"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(output()));
}

INSTANTIATE_TEST_SUITE_P(
    VersionErrors, QuorvaneExamenErrors,
    testing::Values(
        ErrorCase{"NoVersions", {"--versiones", "0", "--salida", "#"}, "de 1 a 26"},
        ErrorCase{"TooManyVersions", {"--versiones", "27", "--salida", "#"}, "de 1 a 26"},
        ErrorCase{"SectionOfNoQuestions", {"--grupo", "Historia:0", "--salida", "#"}, "1 a 32767"},
        ErrorCase{"SectionsWithACount",
                  {"--grupo", "Historia:2", "--preguntas", "3", "--salida", "#"},
                  "--preguntas no va"},
        ErrorCase{"SectionsAndAPlainGroup",
                  {"--grupo", "Historia", "--grupo", "Biología:2", "--salida", "#"},
                  "no se pueden mezclar"},
        ErrorCase{"OneGroupTwice",
                  {"--grupo", "Historia:2", "--grupo", "Historia:3", "--salida", "#"},
                  "dos --grupo"},
        ErrorCase{"UnknownSectionGroup",
                  {"--carpeta", "@", "--grupo", "Física:2", "--salida", "#"},
                  "no existe el grupo «Física»"},
        ErrorCase{"KeyWithValue", {"--clave=sí", "--salida", "#"}, "no lleva valor"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

/// The questions and answers of each version of a written exam, split at the "Versión X"
/// title lines, and the key table's cells, row by row.
struct VersionedExam {
    struct Question {
        std::string text; // without its number
        std::vector<std::string> answers;
    };
    std::vector<std::vector<Question>> versions;
    std::vector<std::vector<std::string>> key;
};

/// Whether a program of that name is in a folder of a PATH-style list.
bool FindOnPath(const std::string& program, const std::string& searchPath) {
    std::size_t start = 0;
    while (start <= searchPath.size()) {
        const std::size_t end = std::min(searchPath.find(':', start), searchPath.size());
        const fs::path folder = searchPath.substr(start, end - start);
        if (!folder.empty() && ::access((folder / program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

VersionedExam ReadVersions(const WrittenExam& exam) {
    VersionedExam read;
    for (const std::string& p : exam.paragraphs()) {
        if (StartsWith(p, "Versión ")) {
            read.versions.emplace_back();
        } else if (!read.versions.empty() && !p.empty() &&
                   std::isdigit(static_cast<unsigned char>(p[0]))) {
            read.versions.back().push_back({p.substr(p.find(".\t") + 2), {}});
        } else if (!read.versions.empty() && !read.versions.back().empty() && p.size() > 3 &&
                   p[1] == ')' && p[2] == '\t') {
            read.versions.back().back().answers.push_back(p.substr(3));
        }
    }
    const std::size_t rows = exam.select("//w:tbl/w:tr").size();
    for (std::size_t r = 1; r <= rows; ++r)
        read.key.push_back(exam.select("//w:tbl/w:tr[" + std::to_string(r) + "]/w:tc"));
    return read;
}

} // namespace

TEST_F(QuorvaneExamen, VersionsWithTheirKeyReadBackToTheFirstAnswerOfEveryFile) {
    const FinishedProgram run = make({"--preguntas", "5", "--versiones", "3", "--clave"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    WrittenExam exam(output());
    ASSERT_TRUE(exam.valid());
    // Each version after the first, and the key, start a new section on a new page; the key's
    // section is one column.
    EXPECT_EQ(exam.select("//w:body/w:p/w:pPr/w:sectPr").size(), 3u);
    // The key names the exam: its first title, its group, the date and the seed, then says
    // which answer of a file is the right one.
    const std::vector<std::string> heading = exam.select("//w:p[starts-with(., 'Clave')]");
    ASSERT_EQ(heading.size(), 1u);
    EXPECT_TRUE(StartsWith(heading[0], "Clave de «Examen de Biología», Biología, ")) << heading[0];
    EXPECT_TRUE(heading[0].ends_with(", semilla 1")) << heading[0];
    EXPECT_EQ(exam.select("//w:p[starts-with(., 'En cada fichero')]"),
              std::vector<std::string>{"En cada fichero, la respuesta correcta es la marcada con "
                                       "«*», o la primera si no hay ninguna marcada."});

    const VersionedExam read = ReadVersions(exam);
    ASSERT_EQ(read.versions.size(), 3u);
    ASSERT_EQ(read.key.size(), 6u);
    EXPECT_EQ(read.key[0], (std::vector<std::string>{"Pregunta", "A", "B", "C"}));
    std::set<std::string> firstSet;
    for (const auto& q : read.versions[0])
        firstSet.insert(q.text);
    std::set<std::vector<std::string>> orders;
    for (std::size_t v = 0; v < 3; ++v) {
        ASSERT_EQ(read.versions[v].size(), 5u);
        std::set<std::string> set;
        std::vector<std::string> order;
        for (std::size_t i = 0; i < 5; ++i) {
            const VersionedExam::Question& q = read.versions[v][i];
            set.insert(q.text);
            order.push_back(q.text);
            ASSERT_EQ(read.key[i + 1].size(), 4u);
            EXPECT_EQ(read.key[i + 1][0], std::to_string(i + 1));
            const std::string& letter = read.key[i + 1][v + 1];
            ASSERT_EQ(letter.size(), 1u);
            const std::size_t place = std::size_t(letter[0] - 'a');
            ASSERT_LT(place, q.answers.size());
            // "Pregunta de biología N" comes from bio N.txt, whose first answer is "Bio N uno".
            const std::string n = q.text.substr(q.text.rfind(' ') + 1);
            const std::string file =
                ReadFile(folder() / "Preguntas" / "Biología" / ("bio" + n + ".txt"));
            // Line 4 of a question file is its first answer, the right one.
            std::vector<std::string> lines;
            for (std::size_t at = 0; at < file.size();) {
                const std::size_t end = std::min(file.find("\r\n", at), file.size());
                lines.push_back(file.substr(at, end - at));
                at = end + 2;
            }
            ASSERT_GE(lines.size(), 4u);
            EXPECT_EQ(q.answers[place], lines[3]) << "version " << v << ", question " << i + 1;
            for (const auto& answer : q.answers)
                order.push_back(answer);
        }
        EXPECT_EQ(set, firstSet) << "every version asks the same questions";
        orders.insert(order);
    }
    EXPECT_EQ(orders.size(), 3u) << "every version has an order of its own";

    // The seed repeats every version exactly.
    const std::string first = ReadFile(output());
    ASSERT_EQ(make({"--preguntas", "5", "--versiones", "3", "--clave"}).status, 0);
    EXPECT_EQ(ReadFile(output()), first);
}

TEST_F(QuorvaneExamen, ASectionOfAGroupNamedInWindows1252BytesIsHeadedByItsName) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names files in UTF-16: a name is never bytes of another encoding";
#endif
    // As a bank copied from Windows names it: "Geografía" with an i acute in one byte.
    const std::string name = "Geograf\xED"
                             "a";
    WriteFile(folder() / "Preguntas" / name / "geo1.txt", "id\r\n\r\nPregunta de geograf\xED"
                                                          "a\r\nR\xED"
                                                          "o\r\nMar\r\n");
    const FinishedProgram run = make({"--grupo", name + ":1", "--grupo", "Historia:1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> paragraphs = WrittenExam(output()).paragraphs();
    EXPECT_EQ(std::count(paragraphs.begin(), paragraphs.end(), "Geografía"), 1);
}

TEST_F(QuorvaneExamen, SectionsComeUnderTheirGroupsNamesNumberedOnward) {
    const FinishedProgram run =
        make({"--grupo", "Historia:2", "--grupo", "Biología:3", "--versiones", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    WrittenExam exam(output());
    const std::vector<std::string> paragraphs = exam.paragraphs();
    EXPECT_EQ(std::count(paragraphs.begin(), paragraphs.end(), "Historia"), 2);
    EXPECT_EQ(std::count(paragraphs.begin(), paragraphs.end(), "Biología"), 2);
    // Headings in bold, in the questions' font.
    EXPECT_EQ(exam.select("//w:p[w:r/w:t='Historia']/w:r/w:rPr/w:b").size(), 2u);
    EXPECT_EQ(exam.select("//w:p[w:r/w:t='Historia'][1]/w:r/w:rPr/w:rFonts/@w:ascii"),
              std::vector<std::string>{"Liberation Serif"});
    const VersionedExam read = ReadVersions(exam);
    ASSERT_EQ(read.versions.size(), 2u);
    for (const auto& version : read.versions) {
        ASSERT_EQ(version.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_TRUE(StartsWith(version[i].text,
                                   i < 2 ? "Pregunta de historia" : "Pregunta de biología"))
                << version[i].text;
    }
    const std::vector<std::string> questions = exam.questions();
    ASSERT_EQ(questions.size(), 10u);
    EXPECT_TRUE(StartsWith(questions[2], "3.\tPregunta de biología")) << questions[2];
    EXPECT_TRUE(exam.select("//w:tbl").empty()) << "no key unless asked for";

    // A section asks for more than its group holds: a warning, and every file once.
    const FinishedProgram many = make({"--grupo", "Historia:20"});
    EXPECT_EQ(many.status, 0);
    EXPECT_NE(many.err.find("solo tiene 8 preguntas"), std::string::npos) << many.err;
}

TEST_F(QuorvaneExamen, PinnedAnswersKeepTheirPlaceInEveryVersionWithoutTheirMark) {
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        WriteFile(folder() / "Preguntas" / "Fijas" / ("f" + n + ".txt"),
                  QuestionFile("F-" + n, "Pregunta fija " + n,
                               {"Cierta " + n, "Otra " + n, "!Ninguna de ellas", "Falsa " + n,
                                "!Todas las anteriores"}));
    }
    const FinishedProgram run =
        make({"--grupo", "Fijas", "--preguntas", "4", "--versiones", "6", "--clave"});
    ASSERT_EQ(run.status, 0) << run.err;
    WrittenExam exam(output());
    const VersionedExam read = ReadVersions(exam);
    ASSERT_EQ(read.versions.size(), 6u);
    std::set<std::string> firstPlaces;
    for (const auto& version : read.versions)
        for (const auto& q : version) {
            ASSERT_EQ(q.answers.size(), 5u);
            EXPECT_EQ(q.answers[2], "Ninguna de ellas");
            EXPECT_EQ(q.answers[4], "Todas las anteriores");
            firstPlaces.insert(q.answers[0].substr(0, 5));
        }
    // The other answers are shuffled around them.
    EXPECT_EQ(firstPlaces, (std::set<std::string>{"Ciert", "Otra ", "Falsa"}));
    EXPECT_TRUE(exam.select("//w:t[contains(., '!')]").empty());
    for (std::size_t r = 1; r < read.key.size(); ++r)
        for (std::size_t v = 1; v < read.key[r].size(); ++v)
            EXPECT_NE(read.key[r][v], "c") << "a pinned answer is never the right one here";
}

TEST_F(QuorvaneExamen, APinnedStarredAnswerIsRightInItsPlaceInEveryVersion) {
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        WriteFile(folder() / "Preguntas" / "Marcadas" / ("m" + n + ".txt"),
                  QuestionFile("M-" + n, "Pregunta marcada " + n,
                               {"Uno " + n, "Dos " + n, "Tres " + n, "!*Todas las anteriores"}));
    }
    WriteFile(folder() / "Preguntas" / "Marcadas" / "m4.txt",
              QuestionFile("M-4", "Pregunta de dos marcas", {"Uno", "*Dos", "Tres", "*Cuatro"}));
    const FinishedProgram run =
        make({"--grupo", "Marcadas", "--preguntas", "4", "--versiones", "5", "--clave"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("aviso: el fichero «m4.txt» del grupo «Marcadas» tiene más de una "
                           "respuesta marcada con «*»"),
              std::string::npos)
        << run.err;
    WrittenExam exam(output());
    const VersionedExam read = ReadVersions(exam);
    ASSERT_EQ(read.versions.size(), 5u);
    for (std::size_t v = 0; v < read.versions.size(); ++v)
        for (std::size_t i = 0; i < read.versions[v].size(); ++i) {
            const auto& q = read.versions[v][i];
            ASSERT_EQ(q.answers.size(), 4u);
            for (const std::string& answer : q.answers)
                EXPECT_EQ(answer.find_first_of("*!"), std::string::npos) << "marks are dropped";
            const std::string letter = read.key[i + 1][v + 1];
            ASSERT_EQ(letter.size(), 1u);
            const std::string& right = q.answers[std::size_t(letter[0] - 'a')];
            if (q.text.find("dos marcas") != std::string::npos) {
                EXPECT_EQ(right, "Dos") << "the first starred answer";
            } else {
                EXPECT_EQ(letter, "d") << q.text;
                EXPECT_EQ(right, "Todas las anteriores");
            }
        }
}

/// The text of a footer part, a field shown as {its code}.
std::string FooterText(const fs::path& docx, int footer) {
    const WrittenExam part(docx, "word/footer" + std::to_string(footer) + ".xml");
    std::string text;
    for (const std::string& piece : part.select("//w:p/w:r/w:t | //w:p/w:fldSimple/@w:instr"))
        text += piece.find("PAGE") != std::string::npos ? "{" + piece + "}" : piece;
    return text;
}

TEST_F(QuorvaneExamen, EveryPageSaysItsVersionAndItsPageWithinIt) {
    const FinishedProgram run = make({"--preguntas", "4", "--versiones", "3", "--clave"});
    ASSERT_EQ(run.status, 0) << run.err;
    WrittenExam exam(output());
    // One footer for each version and one for the key, each named by its part.
    EXPECT_EQ(exam.select("//w:sectPr/w:footerReference/@r:id"),
              (std::vector<std::string>{"rId3", "rId4", "rId5", "rId6"}));
    EXPECT_EQ(FooterText(output(), 1), "Versión A · Página {PAGE} de {PAGEREF Fin_Version_A \\h}");
    EXPECT_EQ(FooterText(output(), 2), "Versión B · Página {PAGE} de {PAGEREF Fin_Version_B \\h}");
    EXPECT_EQ(FooterText(output(), 3), "Versión C · Página {PAGE} de {PAGEREF Fin_Version_C \\h}");
    EXPECT_EQ(FooterText(output(), 4), "Clave · Página {PAGE} de {PAGEREF Fin_Clave \\h}");
    // The footer is in the answers' font, centred.
    const WrittenExam footer(output(), "word/footer2.xml");
    EXPECT_EQ(footer.select("//w:p/w:pPr/w:jc/@w:val"), std::vector<std::string>{"center"});
    EXPECT_EQ(footer.select("//w:p/w:r[1]/w:rPr/w:rFonts/@w:ascii"),
              std::vector<std::string>{"Liberation Serif"});
    // The pages of every part after the first are numbered from 1 again, and every part ends
    // with the bookmark its footer counts the pages up to.
    EXPECT_EQ(exam.select("//w:sectPr/w:pgNumType/@w:start"),
              (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(
        exam.select("//w:bookmarkStart/@w:name"),
        (std::vector<std::string>{"Fin_Version_A", "Fin_Version_B", "Fin_Version_C", "Fin_Clave"}));

    // One version: the page alone.
    ASSERT_EQ(make({"--preguntas", "4"}).status, 0);
    EXPECT_EQ(FooterText(output(), 1), "Página {PAGE} de {PAGEREF Fin_Examen \\h}");
    EXPECT_EQ(WrittenExam(output()).select("//w:bookmarkStart/@w:name"),
              std::vector<std::string>{"Fin_Examen"});
}

TEST_F(QuorvaneExamen, VersionsStartOnAnOddPageUnlessPrintedOnOneSide) {
    ASSERT_EQ(make({"--preguntas", "4", "--versiones", "2", "--clave"}).status, 0);
    // The types of the sections that follow the first: B and the key.
    EXPECT_EQ(WrittenExam(output()).select("//w:sectPr/w:type/@w:val"),
              (std::vector<std::string>{"oddPage", "oddPage"}));
    const FinishedProgram oneSided =
        make({"--preguntas", "4", "--versiones", "2", "--clave", "--una-cara"});
    ASSERT_EQ(oneSided.status, 0) << oneSided.err;
    WrittenExam exam(output());
    EXPECT_TRUE(exam.select("//w:sectPr/w:type").empty()) << "the next page, Word's default";
    EXPECT_EQ(exam.select("//w:body/w:p/w:pPr/w:sectPr").size(), 2u);
}

TEST_F(QuorvaneExamen, AnswersAndQuestionsStandAtATabStopAndWrapUnderThemselves) {
    ASSERT_EQ(make({"--preguntas", "3", "--dos-columnas"}).status, 0);
    WrittenExam exam(output());
    // Answers at 11 pt: the label at 20 points, the text at 20 + 18 points (360 twips more),
    // a tab stop there and the lines after the first there too.
    const std::string answers = "//w:p[w:r[1]/w:t[substring(., string-length(.)) = ')']]";
    ASSERT_EQ(exam.select(answers).size(), 12u);
    for (const char* attribute : {"/w:pPr/w:tabs/w:tab/@w:pos", "/w:pPr/w:ind/@w:left"}) {
        const std::vector<std::string> values = exam.select(answers + attribute);
        EXPECT_EQ(values, std::vector<std::string>(12, "760")) << attribute;
    }
    EXPECT_EQ(exam.select(answers + "/w:pPr/w:ind/@w:hanging"),
              std::vector<std::string>(12, "360"));
    // Questions at 12 pt, one digit: the text 17 points after the number.
    const std::string questions = "//w:p[w:r[1]/w:t[. = '1.' or . = '2.' or . = '3.']]";
    EXPECT_EQ(exam.select(questions + "/w:pPr/w:tabs/w:tab/@w:pos"),
              std::vector<std::string>(3, "340"));
    EXPECT_EQ(exam.select(questions + "/w:pPr/w:ind/@w:hanging"),
              std::vector<std::string>(3, "340"));
    // The titles run across the page: the first section, one column, holds them; the
    // questions follow on the same page in two columns.
    EXPECT_EQ(exam.select("//w:body/w:p/w:pPr/w:sectPr/w:cols/@w:num"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(exam.select("//w:body/w:p[w:pPr/w:sectPr]/preceding-sibling::w:p[1]"),
              std::vector<std::string>{"Nombre: ________"});
    EXPECT_EQ(exam.select("/w:document/w:body/w:sectPr/w:type/@w:val"),
              std::vector<std::string>{"continuous"});
    EXPECT_EQ(exam.select("/w:document/w:body/w:sectPr/w:cols/@w:num"),
              std::vector<std::string>{"2"});
}

TEST_F(QuorvaneExamen, TheKeyNamesTheExamAndRepeatsItsHeaderRowOnEveryPage) {
    ScopedEnvironment date("SOURCE_DATE_EPOCH", "1798070400"); // 24 December 2026
    ASSERT_EQ(
        make({"--grupo", "Historia:2", "--grupo", "Biología:2", "--versiones", "2", "--clave"},
             "12345")
            .status,
        0);
    WrittenExam exam(output());
    EXPECT_EQ(exam.select("//w:p[starts-with(., 'Clave')]"),
              std::vector<std::string>{"Clave de «Examen de Biología», Historia, Biología, "
                                       "24/12/2026, semilla 12345"});
    // The note under it is smaller than the questions' 12 points.
    EXPECT_EQ(exam.select("//w:p[starts-with(., 'En cada fichero')]/w:r/w:rPr/w:sz/@w:val"),
              std::vector<std::string>{"20"});
    EXPECT_EQ(exam.select("//w:tbl/w:tr[w:trPr/w:tblHeader]/w:tc[1]"),
              std::vector<std::string>{"Pregunta"});
    // Neither the key's letters nor the answers' labels are words to check; the answers are,
    // in Spanish.
    EXPECT_EQ(exam.select("//w:tbl//w:r[not(w:rPr/w:noProof)]").size(), 0u);
    const std::string labels = "//w:body/w:p/w:r[1][substring(w:t, string-length(w:t)) = ')']";
    // Two versions of two questions of two answers and two of four.
    EXPECT_EQ(exam.select(labels).size(), 2u * (2u * 2u + 2u * 4u));
    EXPECT_EQ(exam.select(labels + "[not(w:rPr/w:noProof)]").size(), 0u);
    EXPECT_EQ(exam.select("//w:body/w:p/w:r[2][w:rPr/w:noProof]").size(), 0u);
    const WrittenExam styles(output(), "word/styles.xml");
    EXPECT_EQ(styles.select("//w:docDefaults//w:lang/@w:val"), std::vector<std::string>{"es-ES"});
}

TEST_F(QuorvaneExamen, NarrowMarginsAreTheSameOnEverySideWithTheFooterUnderTheText) {
    ASSERT_EQ(make({"--reducir-margenes"}).status, 0);
    WrittenExam exam(output());
    EXPECT_EQ(exam.select("//w:sectPr/w:pgMar/@w:top | //w:sectPr/w:pgMar/@w:bottom | "
                          "//w:sectPr/w:pgMar/@w:left | //w:sectPr/w:pgMar/@w:right"),
              (std::vector<std::string>{"800", "800", "800", "800"}));
    EXPECT_EQ(exam.select("//w:sectPr/w:pgMar/@w:footer"), std::vector<std::string>{"400"});
}

TEST_F(QuorvaneExamen, SaysWhenVersionsRepeatAndWhenAnswersAreLeftOut) {
    std::vector<std::string> many;
    for (int i = 0; i < 28; ++i)
        many.push_back("Respuesta " + std::to_string(i));
    WriteFile(folder() / "Preguntas" / "Pequeño" / "muchas.txt",
              QuestionFile("P-1", "¿Cuál de tantas?", many));
    WriteFile(folder() / "Preguntas" / "Corto" / "una.txt",
              QuestionFile("C-1", "¿Sí o no?", {"Sí", "No"}));
    const FinishedProgram repeated = make({"--grupo", "Corto", "--versiones", "3"});
    ASSERT_EQ(repeated.status, 0) << repeated.err;
    EXPECT_NE(repeated.err.find("aviso: el examen solo admite 2 versiones distintas: de la C en "
                                "adelante se repiten"),
              std::string::npos)
        << repeated.err;
    const FinishedProgram cut = make({"--grupo", "Pequeño"});
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_NE(cut.err.find("aviso: el fichero «muchas.txt» del grupo «Pequeño» tiene más de 26 "
                           "respuestas: el examen lleva solo las 26 primeras"),
              std::string::npos)
        << cut.err;
    EXPECT_EQ(WrittenExam(output()).answers().size(), 26u);
}

TEST_F(QuorvaneExamen, KeyIsLeftOutWithoutAnswersAndSaysSo) {
    const FinishedProgram run = make({"--versiones", "2", "--clave", "--sin-respuestas"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("--clave no hace nada con --sin-respuestas"), std::string::npos)
        << run.err;
    WrittenExam exam(output());
    EXPECT_TRUE(exam.select("//w:tbl").empty());
    EXPECT_EQ(exam.select("//w:body/w:p/w:pPr/w:sectPr").size(), 1u);
}

TEST_F(QuorvaneExamen, APdfNeedsLibreOfficeAndHasAPageForEveryVersionAndTheKey) {
    const fs::path pdf = m_scratch.path() / "examen.pdf";
    {
        // Without LibreOffice on the search path: status 2, a clear line, nothing written.
        ScopedEnvironment noOffice("PATH", m_scratch.path().string());
        const FinishedProgram run =
            examen({"--carpeta", folder().string(), "--salida", pdf.string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("hace falta LibreOffice"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(pdf));
    }
    const char* path = std::getenv("PATH");
    if (!FindOnPath("soffice", path ? path : ""))
        GTEST_SKIP() << "soffice is not installed";
    const FinishedProgram run = examen({"--carpeta", folder().string(), "--preguntas", "3",
                                        "--versiones", "4", "--clave", "--salida", pdf.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = ReadFile(pdf);
    EXPECT_TRUE(StartsWith(bytes, "%PDF-"));
    std::size_t pages = 0;
    for (std::size_t at = bytes.find("/Type/Page"); at != std::string::npos;
         at = bytes.find("/Type/Page", at + 1))
        if (at + 10 >= bytes.size() || bytes[at + 10] != 's')
            ++pages;
    EXPECT_GE(pages, 5u) << "a page or more for each of four versions and one for the key";
    // Nothing of the conversion is left beside the output.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_scratch.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"examen.pdf", "programa"}));
}

namespace {

/// A stand-in soffice in `bin` that makes a temporary folder of its own in $TMPDIR (as
/// LibreOffice does), notes its process id, starts a child that notes its own, and then hangs,
/// as a converter that never ends.
void HangingConverter(const fs::path& bin, const fs::path& notes) {
    fs::create_directories(bin);
    std::ofstream(bin / "soffice", std::ios::binary)
        << "#!/bin/sh\n"
           "mkdir \"$TMPDIR/lu1234.tmp\"\n"
           "sleep 1000 &\n"
           "echo $$ $! > '"
        << notes.string() << ".part'\nmv '" << notes.string() << ".part' '" << notes.string()
        << "'\nsleep 1000\n";
    fs::permissions(bin / "soffice", fs::perms::owner_all);
}

/// Whether a process is gone, or at most a zombie that nobody of ours waits for.
bool ProcessGone(int pid) {
    for (int i = 0; i < 500; ++i) {
        const std::optional<std::string> stat =
            TryReadFile("/proc/" + std::to_string(pid) + "/stat");
        if (!stat || stat->find(") Z ") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct StopCase {
    const char* name;
    int signal;
};

class QuorvaneExamenStopped : public QuorvaneExamen,
                              public testing::WithParamInterface<StopCase> {};

TEST_P(QuorvaneExamenStopped, WhileConvertingToPdfStopsTheConverterAndLeavesNothing) {
    const fs::path bin = m_scratch.path() / "bin";
    const fs::path notes = m_scratch.path() / "procesos";
    const fs::path tmp = m_scratch.path() / "tmp";
    fs::create_directories(tmp);
    HangingConverter(bin, notes);
    const fs::path pdf = m_scratch.path() / "examen.pdf";
    WriteFile(pdf, "examen anterior");
    ScopedEnvironment path("PATH", bin.string() + ":/usr/bin:/bin");
    ScopedEnvironment tmpdir("TMPDIR", tmp.string());

    const std::string program = Examen.string();
    const std::vector<std::string> arguments = {program, "--carpeta", folder().string(), "--salida",
                                                pdf.string()};
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t examen = ::fork();
    ASSERT_GE(examen, 0);
    if (examen == 0) {
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, STDOUT_FILENO);
        ::dup2(devnull, STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    bool converting = false;
    for (int i = 0; i < 1000 && !converting; ++i) {
        converting = fs::exists(notes);
        if (!converting)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(converting) << "the converter never started";
    EXPECT_FALSE(FolderNames(tmp).empty()) << "the conversion works in a temporary folder";
    ::kill(examen, GetParam().signal);
    int status = 0;
    ASSERT_EQ(::waitpid(examen, &status, 0), examen);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << status;

    int converter = 0;
    int child = 0;
    std::istringstream(ReadFile(notes)) >> converter >> child;
    EXPECT_TRUE(ProcessGone(converter)) << "the converter outlived the exam maker";
    EXPECT_TRUE(ProcessGone(child)) << "the converter's child outlived the exam maker";
    EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(pdf), "examen anterior");
    EXPECT_EQ(FolderNames(m_scratch.path()),
              (std::vector<std::string>{"bin", "examen.pdf", "procesos", "programa", "tmp"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, QuorvaneExamenStopped,
                         testing::Values(StopCase{"Sigterm", SIGTERM}, StopCase{"Sigint", SIGINT},
                                         StopCase{"Sighup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuorvaneExamen, AClosedStandardOutputIsSaidInSpanish) {
    const fs::path err = m_scratch.path() / "errores";
    const std::string program = Examen.string();
    const std::vector<std::string> arguments = {program, "--carpeta", folder().string(), "--salida",
                                                "-"};
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t examen = ::fork();
    ASSERT_GE(examen, 0);
    if (examen == 0) {
        const int errors = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(errors, STDERR_FILENO);
        ::close(errors);
        ::close(STDOUT_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(examen, &status, 0), examen);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ(ReadFile(err), "quorvane-examen: no se puede escribir en la salida estándar: "
                             "Descriptor de fichero incorrecto\n");
}

TEST_F(QuorvaneExamen, APdfOutputThatCannotBeWrittenIsRefusedBeforeConverting) {
    const fs::path bin = m_scratch.path() / "bin";
    const fs::path notes = m_scratch.path() / "procesos";
    HangingConverter(bin, notes);
    ScopedEnvironment path("PATH", bin.string() + ":/usr/bin:/bin");
    const fs::path pdf = m_scratch.path() / "no existe" / "examen.pdf";
    const FinishedProgram run = examen({"--carpeta", folder().string(), "--salida", pdf.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "quorvane-examen: no se puede escribir «" + pdf.string() +
                           "»: No existe el fichero o el directorio\n");
    EXPECT_FALSE(fs::exists(notes)) << "the converter ran";
}

} // namespace
