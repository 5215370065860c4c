// Whole exams made through the composer, WordAutomation and the embedded word processor, written
// as .docx and opened by LibreOffice, which converts them to plain text: the file opens in a real
// word processor, and every text that XML can carry arrives there.

#include "document/exam_document_composer.h"
#include "document/word_automation.h"
#include "document/wordprocessor/desktop_handoff.h"
#include "document/wordprocessor/docx_writer.h"
#include "document/wordprocessor/word_application.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"
#include "text/text_encoding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

/// Runs a program with its output into `log`, killing it after `timeout`. Its exit status, or
/// -1 when it could not start, was killed or timed out.
int RunWithTimeout(const std::vector<std::string>& arguments, const fs::path& log,
                   std::chrono::seconds timeout) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that a timeout ends every process LibreOffice started.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0)
            return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

/// The text LibreOffice reads from a .docx: converted with a private user profile (so that
/// tests can run side by side, and as root), the byte-order mark dropped, CR LF as LF.
std::optional<std::string> TextThroughLibreOffice(const fs::path& office, const fs::path& docx,
                                                  const fs::path& work) {
    const fs::path profile = work / "profile";
    const fs::path out = work / "out";
    fs::create_directories(out);
    const int status = RunWithTimeout(
        {office.string(), "-env:UserInstallation=file://" + profile.string(), "--headless",
         "--norestore", "--convert-to", "txt:Text", "--outdir", out.string(), docx.string()},
        work / "soffice.log", std::chrono::seconds(180));
    const fs::path text = out / (docx.stem().string() + ".txt");
    if (status != 0 || !fs::exists(text)) {
        ADD_FAILURE() << "LibreOffice did not convert " << docx << " (status " << status << "):\n"
                      << ReadFile(work / "soffice.log");
        return std::nullopt;
    }
    std::string converted = ReadFile(text);
    if (converted.rfind(Utf8ByteOrderMark, 0) == 0)
        converted.erase(0, Utf8ByteOrderMark.size());
    std::string lines;
    for (std::size_t i = 0; i < converted.size(); ++i)
        if (!(converted[i] == '\r' && i + 1 < converted.size() && converted[i + 1] == '\n'))
            lines += converted[i];
    return lines;
}

/// The document the embedded word processor makes of an exam, as the Word button makes it.
std::optional<wordprocessor::Document> ComposedDocument(const std::vector<TestQuestion>& questions,
                                                        const FormatRows& rows,
                                                        const LayoutOptions& layout) {
    std::optional<wordprocessor::Document> made;
    WordAutomation automation([&] {
        return wordprocessor::CreateWordApplication(
            [&](const std::vector<wordprocessor::Document>& documents, bool visible) {
                if (visible && documents.size() == 1)
                    made = documents.front();
            });
    });
    ComposeExamDocument(questions, rows, layout, automation);
    return made;
}

FormatRow Row(std::string title, std::string font, std::string size, bool bold) {
    return FormatRow{std::move(title), std::move(font), std::move(size), bold, {}};
}

/// One line per paragraph of the exam, as a reader sees it: what the composer types, with the
/// characters a document cannot hold taken out, CR ending a paragraph.
std::string ExpectedText(const std::vector<TestQuestion>& questions, const FormatRows& rows,
                         const LayoutOptions& layout) {
    std::string typed = rows[0].titleText + '\r';
    for (int r = 1; r < TitleRowCount; ++r)
        if (!rows[r].titleText.empty())
            typed += rows[r].titleText + '\r';
    for (std::size_t i = 0; i < questions.size(); ++i) {
        typed += std::to_string(i + 1) + ".\t" + questions[i].text + '\r';
        if (layout.WithoutAnswers) {
            typed += "\r\r\r";
            continue;
        }
        // An answer stands at its tab stop without the item's leading blank.
        for (std::size_t k = 0; k < questions[i].answers.size(); ++k) {
            std::string_view answer = questions[i].answers[k];
            if (answer.starts_with(' '))
                answer.remove_prefix(1);
            typed +=
                std::string(1, static_cast<char>('a' + k)) + ")\t" + std::string(answer) + '\r';
        }
        typed += '\r';
    }
    // The paragraph after the last paragraph end holds the insertion point: one more line end.
    typed += '\r';

    std::string text;
    for (std::size_t i = 0; i < typed.size();) {
        const unsigned char c = static_cast<unsigned char>(typed[i]);
        if (c == '\r') {
            text += '\n';
            ++i;
        } else if (c < 0x20 && c != '\t' && c != '\n') {
            ++i;
        } else if (c == 0xC2 && i + 1 < typed.size() &&
                   static_cast<unsigned char>(typed[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(typed[i + 1]) <= 0x9F) {
            i += 2; // the C1 controls U+0080 to U+009F
        } else if (c == 0x7F) {
            ++i;
        } else {
            text += typed[i];
            ++i;
        }
    }
    return text;
}

class LibreOfficeRoundTrip : public testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        m_office = wordprocessor::FindProgram("soffice", path ? path : "");
        if (!m_office)
            GTEST_SKIP() << "soffice is not installed";
        ASSERT_FALSE(m_work.path().empty());
    }

    void expectRoundTrip(const std::vector<TestQuestion>& questions, const FormatRows& rows,
                         const LayoutOptions& layout) {
        const std::optional<wordprocessor::Document> document =
            ComposedDocument(questions, rows, layout);
        ASSERT_TRUE(document);
        const fs::path docx = m_work.path() / "examen.docx";
        ASSERT_TRUE(wordprocessor::WriteDocx(*document, docx).replaced);
        const std::optional<std::string> text =
            TextThroughLibreOffice(*m_office, docx, m_work.path());
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, ExpectedText(questions, rows, layout));
    }

    std::optional<fs::path> m_office;
    ScratchFolder m_work;
};

} // namespace

TEST_F(LibreOfficeRoundTrip, BringsAWholeExamInTwoColumnsWithNarrowMarginsToLibreOffice) {
    const FormatRows rows = {
        Row("Examen de Ciencias Naturales", "Arial", "16", true),
        Row("Nombre: ______________________  Curso: ______  Fecha: __________", "Arial", "11",
            false),
        Row("Lee cada pregunta y rodea la letra de la respuesta correcta.", "Arial", "10", false),
        Row("", "Times New Roman", "12", true), Row("", "Times New Roman", "11", false)};
    std::vector<TestQuestion> questions;
    for (int i = 1; i <= 12; ++i) {
        TestQuestion q;
        q.number = i;
        q.text = "¿Cuál es el planeta número " + std::to_string(i) + " más cercano al Sol?";
        for (const char* answer : {"Mercurio", "Venus", "Marte", "La Tierra"})
            q.answers.push_back(std::string(" ") + answer);
        questions.push_back(q);
    }
    questions[3].answers.clear();                  // a question without answers
    questions[5].text = "Una línea\nY otra línea"; // a question file with LF line ends
    expectRoundTrip(questions, rows, LayoutOptions{true, true, true, false});
}

TEST_F(LibreOfficeRoundTrip, BringsBadInputAcrossWithTheTextsADocumentCanCarry) {
    std::string everyByte;
    for (int b = 0; b <= 0xFF; ++b)
        everyByte += static_cast<char>(b);
    // Question files are decoded on reading, so every byte value arrives as a character.
    const std::string everyCharacter = DecodeWindows1252(everyByte);
    const FormatRows rows = {
        Row("", "Fuente Que No Existe", "doce", false), Row("", "Arial", "", true),
        Row("<Título> & \"comillas\" 'simples' ]]> &amp;", "Arial", "10,5", true),
        Row("", "A&B<\"fuente\">", "1638", false), Row("", "", "abc", true)};
    std::vector<TestQuestion> questions;
    TestQuestion allBytes{1, everyCharacter, {" " + everyCharacter}};
    questions.push_back(allBytes);
    TestQuestion many{2, std::string(5000, 'x') + " fin", {}};
    for (int k = 0; k < 26; ++k)
        many.answers.push_back(" respuesta " + std::to_string(k) + " <&>");
    questions.push_back(many);
    questions.push_back(TestQuestion{3, "", {"", " ", "  dos blancos  "}});
    // A line between columns without two columns: one column.
    expectRoundTrip(questions, rows, LayoutOptions{false, true, false, false});
}

namespace {

/// The document of versions the embedded word processor makes, as the exam maker makes it.
std::optional<wordprocessor::Document> ComposedVersions(const std::vector<SectionedTest>& versions,
                                                        const FormatRows& rows,
                                                        const LayoutOptions& layout) {
    std::optional<wordprocessor::Document> made;
    WordAutomation automation([&] {
        return wordprocessor::CreateWordApplication(
            [&](const std::vector<wordprocessor::Document>& documents, bool) {
                if (documents.size() == 1)
                    made = documents.front();
            });
    });
    ComposeExamDocument(versions, rows, layout, AnswerKey::With, automation);
    return made;
}

/// The pages of a PDF that LibreOffice wrote: its page objects, "/Type/Page" but not "/Pages".
std::size_t PdfPages(const std::string& pdf) {
    std::size_t pages = 0;
    for (std::size_t at = pdf.find("/Type/Page"); at != std::string::npos;
         at = pdf.find("/Type/Page", at + 1))
        if (at + 10 >= pdf.size() || pdf[at + 10] != 's')
            ++pages;
    return pages;
}

} // namespace

TEST_F(LibreOfficeRoundTrip, OpensVersionsOnPagesOfTheirOwnAndTheKeyAsATable) {
    const FormatRows rows = {Row("Examen", "Arial", "16", true), Row("", "Arial", "11", false),
                             Row("", "Arial", "10", false), Row("", "Times New Roman", "12", false),
                             Row("", "Times New Roman", "11", false)};
    std::vector<SectionedTest> versions;
    for (int v = 0; v < 3; ++v) {
        // Two short questions: each version fits on one page, so the pages count the breaks.
        const int right = v % 2;
        TestQuestion first{1, "¿Primera " + std::to_string(v) + "?", {" uno", " dos"}, right};
        TestQuestion second{2, "¿Segunda?", {" tres", " cuatro", " cinco"}, 2 - v};
        versions.push_back({{"Historia", {first, second}}});
    }
    LayoutOptions layout;
    layout.TwoColumns = true;
    const std::optional<wordprocessor::Document> document =
        ComposedVersions(versions, rows, layout);
    ASSERT_TRUE(document);
    const fs::path docx = m_work.path() / "versiones.docx";
    ASSERT_TRUE(wordprocessor::WriteDocx(*document, docx).replaced);

    const std::optional<std::string> text = TextThroughLibreOffice(*m_office, docx, m_work.path());
    ASSERT_TRUE(text);
    for (const char* label :
         {"Versión A", "Versión B", "Versión C", "Historia", "Clave de «Examen»",
          "En cada fichero, la respuesta correcta es la marcada con «*», o la primera si no "
          "hay ninguna marcada."})
        EXPECT_NE(text->find(label), std::string::npos) << label << " in:\n" << *text;
    // The table's cells, row by row: LibreOffice writes one cell a line.
    EXPECT_NE(text->find("Pregunta\nA\nB\nC\n1\na\nb\na\n2\nc\nb\na\n"), std::string::npos)
        << *text;

    const fs::path out = m_work.path() / "pdf";
    fs::create_directories(out);
    const int status = RunWithTimeout(
        {m_office->string(), "-env:UserInstallation=file://" + (m_work.path() / "profile").string(),
         "--headless", "--norestore", "--convert-to",
         "pdf:writer_pdf_Export:{\"IsSkipEmptyPages\":{\"type\":\"boolean\",\"value\":\"false\"}}",
         "--outdir", out.string(), docx.string()},
        m_work.path() / "pdf.log", std::chrono::seconds(180));
    ASSERT_EQ(status, 0) << ReadFile(m_work.path() / "pdf.log");
    // One page a version and one for the key, each on an odd page: a blank page after each of
    // the one-page versions.
    EXPECT_EQ(PdfPages(ReadFile(out / "versiones.pdf")), 7u);
}
