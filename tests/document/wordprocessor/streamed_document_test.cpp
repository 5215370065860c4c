// The streamed document against the embedded word processor reached by member name: the same
// operations must give the same .docx, byte for byte.

#include "document/wordprocessor/streamed_document.h"

#include "bank/test_question.h"
#include "document/exam_document_composer.h"
#include "document/word_automation.h"
#include "document/wordprocessor/docx_writer.h"
#include "document/wordprocessor/word_application.h"
#include "document/wordprocessor/zip_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace wordprocessor;

namespace {

using Script = std::function<void(DocumentOperations&)>;

/// The .docx of the document the embedded word processor made from the script, as the exam
/// maker took it: the last document, written when the application goes. None without one.
std::optional<std::string> ThroughAutomation(const Script& script) {
    std::optional<Document> made;
    {
        WordAutomation automation([&made] {
            return CreateWordApplication([&made](const std::vector<Document>& documents, bool) {
                if (!documents.empty())
                    made = documents.back();
            });
        });
        script(automation);
    }
    if (!made)
        return std::nullopt;
    return DocxBytes(*made);
}

std::optional<std::string> Streamed(const Script& script) {
    std::string bytes;
    StringSink sink(bytes);
    StreamedDocument document(sink);
    script(document);
    if (!document.finish())
        return std::nullopt;
    return bytes;
}

std::vector<TestQuestion> SomeQuestions() {
    std::vector<TestQuestion> questions;
    for (int q = 0; q < 40; ++q) {
        TestQuestion question;
        question.number = q + 1;
        question.text = "¿Pregunta " + std::to_string(q) + "?  con\tTAB, LF\ny <&> \"comillas\"";
        for (int a = 0; a < q % 7; ++a)
            question.answers.push_back(" Respuesta " + std::to_string(a) +
                                       (a == 2 ? "\x01\x7f" : ""));
        if (q == 5)
            question.answers.push_back(""); // an empty answer line
        questions.push_back(std::move(question));
    }
    return questions;
}

FormatRows Rows(std::vector<std::string> sizes, std::vector<std::string> fonts) {
    FormatRows rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r].titleText = r < 3 ? "Título " + std::to_string(r + 1) : "";
        rows[r].fontName = fonts[r % fonts.size()];
        rows[r].sizeText = sizes[r % sizes.size()];
        rows[r].bold = r % 2 == 0;
    }
    return rows;
}

Script Composed(FormatRows rows, LayoutOptions layout) {
    return [rows, layout](DocumentOperations& operations) {
        ComposeExamDocument(SomeQuestions(), rows, layout, operations);
    };
}

Script ComposedVersions(int versionCount, AnswerKey key, LayoutOptions layout) {
    return [versionCount, key, layout](DocumentOperations& operations) {
        std::vector<SectionedTest> versions;
        for (int v = 0; v < versionCount; ++v) {
            std::vector<TestQuestion> questions = SomeQuestions();
            for (TestQuestion& question : questions)
                question.rightAnswer =
                    question.answers.empty() ? -1 : v % int(question.answers.size());
            versions.push_back(
                {TestSection{"Geografía", {questions.begin(), questions.begin() + 20}},
                 TestSection{"Historia", {questions.begin() + 20, questions.end()}}});
        }
        ComposeExamDocument(versions, Rows({"12"}, {"Arial"}), layout, key, operations);
    };
}

struct Case {
    const char* label;
    Script script;
};

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.label;
}

LayoutOptions Layout(bool twoColumns, bool line, bool narrow, bool withoutAnswers) {
    LayoutOptions layout;
    layout.TwoColumns = twoColumns;
    layout.LineBetweenColumns = line;
    layout.NarrowMargins = narrow;
    layout.WithoutAnswers = withoutAnswers;
    return layout;
}

std::vector<Case> Cases() {
    const FormatRows plain = Rows({"12"}, {"Times New Roman"});
    return {
        {"PlainExam", Composed(plain, {})},
        {"TwoColumnsWithALine", Composed(plain, Layout(true, true, false, false))},
        {"NarrowMarginsWithoutAnswers", Composed(plain, Layout(false, false, true, true))},
        {"LineWithoutTwoColumns", Composed(plain, Layout(false, true, true, false))},
        {"SizesWordReadsOrRefuses",
         Composed(Rows({"10,5", " 9 ", "abc", "0", "5000", ""}, {"Arial"}), {})},
        {"EmptyAndOddFontNames",
         Composed(Rows({"11"}, {"", "Liberation Serif", "<Fuente & \"rara\">"}), {})},
        {"ValuesOutOfRange",
         [](DocumentOperations& o) {
             o.CreateApplication();
             o.AddDocument();
             o.SetColumnCount(0);
             o.SetColumnCount(46);
             o.SetColumnCount(3);
             o.SetLeftMargin(-1);
             o.SetLeftMargin(1585);
             o.SetLeftMargin(300);
             o.SetRightMargin(290); // would leave less than 36 pt across
             o.SetTopMargin(1584);
             o.SetSpaceAfter(-5);
             o.SetSpaceAfter(1584);
             o.SetLeftIndent(-1584);
             o.SetLeftIndent(1585);
             o.TypeText("uno\r\rdos");
             o.SetSpaceAfter(7); // the paragraph of the insertion point, already typed into
             o.ReleaseApplication();
         }},
        {"NothingBeforeTheDocumentOrAfterTheRelease",
         [](DocumentOperations& o) {
             o.TypeText("antes de la aplicación\r");
             o.CreateApplication();
             o.SetBold(true);
             o.TypeText("antes del documento\r");
             o.AddDocument();
             o.TypeText("dentro\r");
             o.ReleaseApplication();
             o.TypeText("después\r");
             o.SetColumnCount(2);
         }},
        {"VersionsWithHeadingsAndTheKey", ComposedVersions(3, AnswerKey::With, {})},
        {"VersionsInTwoColumnsWithoutAnswers",
         ComposedVersions(2, AnswerKey::With, Layout(true, true, true, true))},
        {"TablesPageBreaksAndKeepWithNext",
         [](DocumentOperations& o) {
             o.CreateApplication();
             o.AddDocument();
             o.SetKeepWithNext(true);
             o.TypeText("con la siguiente\rtambién\r");
             o.SetKeepWithNext(false);
             o.TypeText("texto antes de la tabla");
             o.AddTable(0, 2);   // refused
             o.AddTable(2, 64);  // refused
             o.MoveToNextCell(); // outside a table: nothing
             o.AddTable(2, 3);
             o.TypeText("celda 1\rsegundo párrafo");
             o.InsertSectionBreak(SectionStart::NewPage); // refused in a table
             o.AddTable(1, 1);                            // refused in a table
             for (int k = 0; k < 8; ++k) {
                 o.MoveToNextCell(); // past the last cell a new row is added
                 o.TypeText(std::to_string(k));
             }
             o.MoveToDocumentEnd();
             o.InsertSectionBreak(SectionStart::NewPage);
             o.TypeText("página nueva\r");
             o.AddTable(1, 2);
             o.TypeText("tabla al final");
             o.SetLeftMargin(100); // after the table: its width came from the page before
         }},
        {"FootersFieldsTabsAndSections",
         [](DocumentOperations& o) {
             o.CreateApplication();
             o.AddDocument();
             o.SetLanguage(3082);
             o.SetLanguage(1033); // refused
             o.SetFooterDistance(20);
             o.EndFooterEditing(); // not in a footer: nothing
             o.ClearFooter();      // not in a footer: nothing
             o.EditFooter();
             o.InsertSectionBreak(SectionStart::OddPage); // refused in a footer
             o.SetAlignment(ParagraphAlignment::Center);
             o.TypeText("Versión A · Página ");
             o.InsertField("PAGE");
             o.TypeText(" de ");
             o.InsertField("PAGEREF Fin_A \\h");
             o.InsertField(""); // refused
             o.EndFooterEditing();
             o.SetLeftIndent(30);
             o.SetFirstLineIndent(-10);
             o.AddTabStop(30);
             o.AddTabStop(12);
             o.AddTabStop(30); // already there
             o.SetNoProofing(true);
             o.TypeText("a)");
             o.SetNoProofing(false);
             o.TypeText("\tcolgada\r");
             o.ClearTabStops();
             o.SetFirstLineIndent(0);
             o.InsertSectionBreak(SectionStart::Continuous);
             o.SetColumnCount(2);
             o.TypeText("en dos columnas\r");
             o.AddBookmark("Fin_A");
             o.AddBookmark("Fin_A"); // a name already taken
             o.AddBookmark("1malo"); // not a name
             o.InsertSectionBreak(SectionStart::OddPage);
             o.EditFooter();
             o.RestartPageNumbers();
             o.SetFooterLinkedToPrevious(false);
             o.ClearFooter();
             o.TypeText("Versión B");
             o.EndFooterEditing();
             o.TypeText("segunda\r");
             o.AddTable(3, 2);
             o.SetRowRepeatsAsHeader(true);
             o.TypeText("cabecera");
             o.MoveToNextCell();
             o.MoveToNextCell();
             o.SetRowRepeatsAsHeader(false);
             o.MoveToDocumentEnd();
             o.SetRowRepeatsAsHeader(true); // outside a table: nothing
             o.InsertSectionBreak(SectionStart::NewPage);
             o.TypeText("tercera, con el pie de la segunda\r");
         }},
        {"JustADocument",
         [](DocumentOperations& o) {
             o.CreateApplication();
             o.AddDocument();
         }},
    };
}

class StreamedDocumentCases : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(StreamedDocumentCases, GiveTheBytesOfTheEmbeddedWordProcessorsDocument) {
    const std::optional<std::string> expected = ThroughAutomation(GetParam().script);
    ASSERT_TRUE(expected.has_value());
    const std::optional<std::string> streamed = Streamed(GetParam().script);
    ASSERT_TRUE(streamed.has_value());
    EXPECT_TRUE(*streamed == *expected) << "the .docx differs";
}

INSTANTIATE_TEST_SUITE_P(Scripts, StreamedDocumentCases, testing::ValuesIn(Cases()), CaseName);

TEST(StreamedDocument, MakesNoDocumentWithoutOne) {
    const Script noDocument = [](DocumentOperations& o) {
        o.CreateApplication();
        o.TypeText("texto\r");
        o.ReleaseApplication();
    };
    EXPECT_FALSE(ThroughAutomation(noDocument).has_value());
    EXPECT_FALSE(Streamed(noDocument).has_value());
}

TEST(StreamedDocument, KeepsItsOneDocumentWhenAskedForAnother) {
    const std::optional<std::string> streamed = Streamed([](DocumentOperations& o) {
        o.CreateApplication();
        o.AddDocument();
        o.TypeText("primero\r");
        o.AddDocument();
        o.TypeText("sigue\r");
    });
    const std::optional<std::string> expected = ThroughAutomation([](DocumentOperations& o) {
        o.CreateApplication();
        o.AddDocument();
        o.TypeText("primero\r");
        o.TypeText("sigue\r");
    });
    ASSERT_TRUE(streamed && expected);
    EXPECT_TRUE(*streamed == *expected);
}

TEST(StreamedDocument, FailsWhenTheSinkRefuses) {
    class Refusing final : public ByteSink {
        bool write(std::string_view) override { return false; }
    } sink;
    StreamedDocument document(sink);
    Composed(Rows({"12"}, {"Arial"}), {})(document);
    EXPECT_FALSE(document.finish());
}
