#include "document/exam_document_composer.h"

#include "support/recording_document_operations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ::testing::ElementsAreArray;

using Lines = std::vector<std::string>;

FormatRow row(std::string title, std::string font, std::string size, bool bold) {
    FormatRow r;
    r.titleText = std::move(title);
    r.fontName = std::move(font);
    r.sizeText = std::move(size);
    r.bold = bold;
    return r;
}

// Every row different, so that a line sent with another row's settings shows.
FormatRows examRows() {
    return {row("Examen de Historia", "Arial", "16", true),
            row(" 2º ESO B ", "Times New Roman", "12", false),
            row("Nombre:", "Courier New", "10", true), row("", "Verdana", "11", true),
            row("", "Fuente Inexistente", "doce", false)};
}

std::vector<TestQuestion> twoQuestions() {
    return {{1, "¿Quién escribió el Quijote?", {" Cervantes", " Lope", " Góngora"}},
            {2, "¿Capital de Francia?", {" París", " Roma"}}};
}

Lines compose(const std::vector<TestQuestion>& questions, const FormatRows& rows,
              const LayoutOptions& layout) {
    RecordingDocumentOperations recording;
    ComposeExamDocument(questions, rows, layout, recording);
    return recording.lines();
}

// The sequence without its keep-with-next settings: the tables below were written before
// questions were kept whole, and everything else must stay exactly as they say.
Lines withoutKeepWithNext(const Lines& lines) {
    Lines kept;
    for (const std::string& line : lines) {
        if (!line.starts_with("SetKeepWithNext("))
            kept.push_back(line);
    }
    return kept;
}

// The lines of the kinds given, in order.
Lines linesOf(const Lines& lines, std::initializer_list<std::string_view> kinds) {
    Lines picked;
    for (const std::string& line : lines) {
        for (std::string_view kind : kinds) {
            if (line.starts_with(kind)) {
                picked.push_back(line);
                break;
            }
        }
    }
    return picked;
}

// The text typed into the body, a paragraph to a line: the footers left out, and the pieces of
// one paragraph (an answer's label, typed apart from its text) joined.
Lines typedLines(const Lines& lines, bool withBreaks = false) {
    Lines typed;
    bool inFooter = false;
    std::string pending;
    for (const std::string& line : lines) {
        if (line == "EditFooter()")
            inFooter = true;
        else if (line == "EndFooterEditing()")
            inFooter = false;
        if (!inFooter && withBreaks && line.starts_with("InsertSectionBreak("))
            typed.push_back(line);
        if (inFooter || !line.starts_with("TypeText(\""))
            continue;
        // TypeText("...") without its closing quote and parenthesis.
        pending += line.substr(10, line.size() - 12);
        if (pending.ends_with("\\r")) {
            typed.push_back("TypeText(\"" + pending + "\")");
            pending.clear();
        }
    }
    if (!pending.empty())
        typed.push_back("TypeText(\"" + pending + "\")");
    return typed;
}

TEST(ComposeExamDocument, SendsTheWholeSequenceOfATwoQuestionExam) {
    const Lines expected = {
        "CreateApplication()",
        "AddDocument()",
        "ShowApplication()",
        "SetLanguage(3082)",
        "EditFooter()",
        "SetAlignment(Center)",
        "SetBold(false)",
        "SetFontName(\"Fuente Inexistente\")",
        "SetFontSize(\"10\")",
        "TypeText(\"Página \")",
        "InsertField(\"PAGE\")",
        "TypeText(\" de \")",
        "InsertField(\"PAGEREF Fin_Examen \\\\h\")",
        "EndFooterEditing()",
        "SetSpaceAfter(8)",
        "SetBold(true)",
        "SetFontName(\"Arial\")",
        "SetFontSize(\"16\")",
        "TypeText(\"Examen de Historia\\r\")",
        "SetSpaceAfter(3)",
        "SetBold(false)",
        "SetSpaceAfter(8)",
        "SetFontName(\"Times New Roman\")",
        "SetFontSize(\"12\")",
        "TypeText(\" 2º ESO B \\r\")",
        "SetBold(true)",
        "SetSpaceAfter(8)",
        "SetFontName(\"Courier New\")",
        "SetFontSize(\"10\")",
        "TypeText(\"Nombre:\\r\")",
        "SetBold(true)",
        "SetSpaceAfter(6)",
        "SetFontName(\"Verdana\")",
        "SetFontSize(\"11\")",
        "SetLeftIndent(15)",
        "SetFirstLineIndent(-15)",
        "ClearTabStops()",
        "AddTabStop(15)",
        "TypeText(\"1.\\t¿Quién escribió el Quijote?\\r\")",
        "SetBold(false)",
        "SetSpaceAfter(3)",
        "SetFontName(\"Fuente Inexistente\")",
        "SetFontSize(\"doce\")",
        "SetLeftIndent(40)",
        "SetFirstLineIndent(-20)",
        "ClearTabStops()",
        "AddTabStop(40)",
        "SetNoProofing(true)",
        "TypeText(\"a)\")",
        "SetNoProofing(false)",
        "TypeText(\"\\tCervantes\\r\")",
        "SetBold(false)",
        "SetSpaceAfter(3)",
        "SetFontName(\"Fuente Inexistente\")",
        "SetFontSize(\"doce\")",
        "SetLeftIndent(40)",
        "SetFirstLineIndent(-20)",
        "ClearTabStops()",
        "AddTabStop(40)",
        "SetNoProofing(true)",
        "TypeText(\"b)\")",
        "SetNoProofing(false)",
        "TypeText(\"\\tLope\\r\")",
        "SetBold(false)",
        "SetSpaceAfter(3)",
        "SetFontName(\"Fuente Inexistente\")",
        "SetFontSize(\"doce\")",
        "SetLeftIndent(40)",
        "SetFirstLineIndent(-20)",
        "ClearTabStops()",
        "AddTabStop(40)",
        "SetNoProofing(true)",
        "TypeText(\"c)\")",
        "SetNoProofing(false)",
        "TypeText(\"\\tGóngora\\r\")",
        "TypeText(\"\\r\")",
        "SetBold(true)",
        "SetSpaceAfter(6)",
        "SetFontName(\"Verdana\")",
        "SetFontSize(\"11\")",
        "SetLeftIndent(15)",
        "SetFirstLineIndent(-15)",
        "ClearTabStops()",
        "AddTabStop(15)",
        "TypeText(\"2.\\t¿Capital de Francia?\\r\")",
        "SetBold(false)",
        "SetSpaceAfter(3)",
        "SetFontName(\"Fuente Inexistente\")",
        "SetFontSize(\"doce\")",
        "SetLeftIndent(40)",
        "SetFirstLineIndent(-20)",
        "ClearTabStops()",
        "AddTabStop(40)",
        "SetNoProofing(true)",
        "TypeText(\"a)\")",
        "SetNoProofing(false)",
        "TypeText(\"\\tParís\\r\")",
        "SetBold(false)",
        "SetSpaceAfter(3)",
        "SetFontName(\"Fuente Inexistente\")",
        "SetFontSize(\"doce\")",
        "SetLeftIndent(40)",
        "SetFirstLineIndent(-20)",
        "ClearTabStops()",
        "AddTabStop(40)",
        "SetNoProofing(true)",
        "TypeText(\"b)\")",
        "SetNoProofing(false)",
        "TypeText(\"\\tRoma\\r\")",
        "TypeText(\"\\r\")",
        "AddBookmark(\"Fin_Examen\")",
        "ReleaseApplication()",
    };
    EXPECT_THAT(withoutKeepWithNext(compose(twoQuestions(), examRows(), {})),
                ElementsAreArray(expected));
}

TEST(ComposeExamDocument, WithoutAnswersTypesThreeEmptyParagraphsAndNothingOfTheAnswerRow) {
    LayoutOptions layout;
    layout.WithoutAnswers = true;
    FormatRows rows = examRows();
    rows[1].titleText.clear();
    rows[2].titleText.clear();
    const Lines expected = {
        "CreateApplication()",
        "AddDocument()",
        "ShowApplication()",
        "SetLanguage(3082)",
        "EditFooter()",
        "SetAlignment(Center)",
        "SetBold(false)",
        "SetFontName(\"Fuente Inexistente\")",
        "SetFontSize(\"10\")",
        "TypeText(\"Página \")",
        "InsertField(\"PAGE\")",
        "TypeText(\" de \")",
        "InsertField(\"PAGEREF Fin_Examen \\\\h\")",
        "EndFooterEditing()",
        "SetSpaceAfter(8)",
        "SetBold(true)",
        "SetFontName(\"Arial\")",
        "SetFontSize(\"16\")",
        "TypeText(\"Examen de Historia\\r\")",
        "SetSpaceAfter(3)",
        "SetBold(true)",
        "SetSpaceAfter(6)",
        "SetFontName(\"Verdana\")",
        "SetFontSize(\"11\")",
        "SetLeftIndent(15)",
        "SetFirstLineIndent(-15)",
        "ClearTabStops()",
        "AddTabStop(15)",
        "TypeText(\"1.\\t¿Quién escribió el Quijote?\\r\")",
        "TypeText(\"\\r\")",
        "TypeText(\"\\r\")",
        "TypeText(\"\\r\")",
        "SetBold(true)",
        "SetSpaceAfter(6)",
        "SetFontName(\"Verdana\")",
        "SetFontSize(\"11\")",
        "SetLeftIndent(15)",
        "SetFirstLineIndent(-15)",
        "ClearTabStops()",
        "AddTabStop(15)",
        "TypeText(\"2.\\t¿Capital de Francia?\\r\")",
        "TypeText(\"\\r\")",
        "TypeText(\"\\r\")",
        "TypeText(\"\\r\")",
        "AddBookmark(\"Fin_Examen\")",
        "ReleaseApplication()",
    };
    EXPECT_THAT(withoutKeepWithNext(compose(twoQuestions(), rows, layout)),
                ElementsAreArray(expected));
}

TEST(ComposeExamDocument, AQuestionWithoutAnswersGetsItsLineAndOneEmptyParagraph) {
    FormatRows rows = examRows();
    rows[1].titleText.clear();
    rows[2].titleText.clear();
    const Lines expected = {
        "CreateApplication()",
        "AddDocument()",
        "ShowApplication()",
        "SetLanguage(3082)",
        "EditFooter()",
        "SetAlignment(Center)",
        "SetBold(false)",
        "SetFontName(\"Fuente Inexistente\")",
        "SetFontSize(\"10\")",
        "TypeText(\"Página \")",
        "InsertField(\"PAGE\")",
        "TypeText(\" de \")",
        "InsertField(\"PAGEREF Fin_Examen \\\\h\")",
        "EndFooterEditing()",
        "SetSpaceAfter(8)",
        "SetBold(true)",
        "SetFontName(\"Arial\")",
        "SetFontSize(\"16\")",
        "TypeText(\"Examen de Historia\\r\")",
        "SetSpaceAfter(3)",
        "SetBold(true)",
        "SetSpaceAfter(6)",
        "SetFontName(\"Verdana\")",
        "SetFontSize(\"11\")",
        "SetLeftIndent(15)",
        "SetFirstLineIndent(-15)",
        "ClearTabStops()",
        "AddTabStop(15)",
        "TypeText(\"1.\\tSin respuestas\\r\")",
        "TypeText(\"\\r\")",
        "AddBookmark(\"Fin_Examen\")",
        "ReleaseApplication()",
    };
    EXPECT_THAT(withoutKeepWithNext(compose({{1, "Sin respuestas", {}}}, rows, {})),
                ElementsAreArray(expected));
}

// The titles and the page layout, each with no question, so the whole sequence stays short.
struct TitlesAndLayoutCase {
    const char* name;
    const char* title1;
    const char* title2;
    const char* title3;
    LayoutOptions layout;
    Lines expected;
};

class ComposeTitlesAndLayout : public ::testing::TestWithParam<TitlesAndLayoutCase> {};

TEST_P(ComposeTitlesAndLayout, SendsExactlyTheseOperations) {
    const TitlesAndLayoutCase& c = GetParam();
    FormatRows rows = examRows();
    rows[0].titleText = c.title1;
    rows[1].titleText = c.title2;
    rows[2].titleText = c.title3;
    EXPECT_THAT(compose({}, rows, c.layout), ElementsAreArray(c.expected));
}

const Lines Opening = {"CreateApplication()", "AddDocument()", "ShowApplication()",
                       "SetLanguage(3082)"};
// Every page says its number and the page of the bookmark at the end, in the answers' font.
const Lines Footer = {"EditFooter()",
                      "SetAlignment(Center)",
                      "SetBold(false)",
                      "SetFontName(\"Fuente Inexistente\")",
                      "SetFontSize(\"10\")",
                      "TypeText(\"Página \")",
                      "InsertField(\"PAGE\")",
                      "TypeText(\" de \")",
                      "InsertField(\"PAGEREF Fin_Examen \\\\h\")",
                      "EndFooterEditing()"};

Lines title1(const std::string& typed) {
    return {"SetSpaceAfter(8)",    "SetBold(true)",           "SetFontName(\"Arial\")",
            "SetFontSize(\"16\")", "TypeText(" + typed + ")", "SetSpaceAfter(3)"};
}

Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const Lines Release = {"AddBookmark(\"Fin_Examen\")", "ReleaseApplication()"};
// The same narrow margin on every side, and the footer lower to fit under the text.
const Lines NarrowMargins = {"SetLeftMargin(40)", "SetRightMargin(40)", "SetTopMargin(40)",
                             "SetBottomMargin(40)", "SetFooterDistance(20)"};
// The titles run across the page; the questions follow in two columns on the same page.
const Lines Columns = {"InsertSectionBreak(Continuous)", "SetColumnCount(2)"};

LayoutOptions layoutOf(bool twoColumns, bool line, bool narrow) {
    LayoutOptions layout;
    layout.TwoColumns = twoColumns;
    layout.LineBetweenColumns = line;
    layout.NarrowMargins = narrow;
    return layout;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComposeTitlesAndLayout,
    ::testing::Values(
        TitlesAndLayoutCase{"OnlyTitle1",
                            "Examen",
                            "",
                            "",
                            {},
                            join({Opening, Footer, title1("\"Examen\\r\""), Release})},
        TitlesAndLayoutCase{"EmptyTitle1IsStillTyped",
                            "",
                            "",
                            "",
                            {},
                            join({Opening, Footer, title1("\"\\r\""), Release})},
        TitlesAndLayoutCase{
            "Title3FollowsTitle1WhenTitle2IsEmpty",
            "Examen",
            "",
            "Fila 3",
            {},
            join({Opening,
                  Footer,
                  title1("\"Examen\\r\""),
                  {"SetBold(true)", "SetSpaceAfter(8)", "SetFontName(\"Courier New\")",
                   "SetFontSize(\"10\")", "TypeText(\"Fila 3\\r\")"},
                  Release})},
        TitlesAndLayoutCase{
            "ATitleOfBlanksIsTyped",
            "Examen",
            "   ",
            "",
            {},
            join({Opening,
                  Footer,
                  title1("\"Examen\\r\""),
                  {"SetBold(false)", "SetSpaceAfter(8)", "SetFontName(\"Times New Roman\")",
                   "SetFontSize(\"12\")", "TypeText(\"   \\r\")"},
                  Release})},
        TitlesAndLayoutCase{"TwoColumns", "Examen", "", "", layoutOf(true, false, false),
                            join({Opening, Footer, title1("\"Examen\\r\""), Columns, Release})},
        TitlesAndLayoutCase{"TwoColumnsWithLine", "Examen", "", "", layoutOf(true, true, false),
                            join({Opening,
                                  Footer,
                                  title1("\"Examen\\r\""),
                                  Columns,
                                  {"SetLineBetweenColumns(true)"},
                                  Release})},
        TitlesAndLayoutCase{"LineWithoutTwoColumnsSendsNoColumnOperation", "Examen", "", "",
                            layoutOf(false, true, false),
                            join({Opening, Footer, title1("\"Examen\\r\""), Release})},
        TitlesAndLayoutCase{
            "NarrowMargins", "Examen", "", "", layoutOf(false, false, true),
            join({Opening, NarrowMargins, Footer, title1("\"Examen\\r\""), Release})},
        TitlesAndLayoutCase{"MarginsComeFirstColumnsAfterTheTitles", "Examen", "", "",
                            layoutOf(true, true, true),
                            join({Opening,
                                  NarrowMargins,
                                  Footer,
                                  title1("\"Examen\\r\""),
                                  Columns,
                                  {"SetLineBetweenColumns(true)"},
                                  Release})},
        TitlesAndLayoutCase{
            "LineAndMarginsWithoutColumns", "Examen", "", "", layoutOf(false, true, true),
            join({Opening, NarrowMargins, Footer, title1("\"Examen\\r\""), Release})}),
    [](const ::testing::TestParamInfo<TitlesAndLayoutCase>& info) { return info.param.name; });

TEST(ComposeExamDocument, LabelsTwentySixAnswersAToZAndStartAgainWithEveryQuestion) {
    std::vector<std::string> answers;
    for (int k = 0; k < 26; ++k)
        answers.push_back(" r" + std::to_string(k));
    LayoutOptions layout;
    const Lines typed =
        typedLines(compose({{1, "P", answers}, {2, "Q", answers}}, examRows(), layout));

    Lines expected = {"TypeText(\"Examen de Historia\\r\")", "TypeText(\" 2º ESO B \\r\")",
                      "TypeText(\"Nombre:\\r\")"};
    for (const char* question : {"1.\\tP", "2.\\tQ"}) {
        expected.push_back("TypeText(\"" + std::string(question) + "\\r\")");
        for (int k = 0; k < 26; ++k) {
            expected.push_back("TypeText(\"" + std::string(1, static_cast<char>('a' + k)) +
                               ")\\tr" + std::to_string(k) + "\\r\")");
        }
        expected.push_back("TypeText(\"\\r\")");
    }
    EXPECT_THAT(typed, ElementsAreArray(expected));
    EXPECT_EQ(typed[3 + 26], "TypeText(\"z)\\tr25\\r\")");
}

TEST(ComposeExamDocument, NumbersQuestionsByTheirPlaceWithAsManyDigitsAsNeeded) {
    // The numbers stored in the records are ignored: the document counts the rows shown.
    std::vector<TestQuestion> questions;
    for (int i = 0; i < 12; ++i)
        questions.push_back({40 + i, "Q" + std::to_string(i + 1), {}});
    FormatRows rows = examRows();
    rows[1].titleText.clear();
    rows[2].titleText.clear();
    const Lines typed = typedLines(compose(questions, rows, {}));

    Lines expected = {"TypeText(\"Examen de Historia\\r\")"};
    for (int i = 1; i <= 12; ++i) {
        expected.push_back("TypeText(\"" + std::to_string(i) + ".\\tQ" + std::to_string(i) +
                           "\\r\")");
        expected.push_back("TypeText(\"\\r\")");
    }
    EXPECT_THAT(typed, ElementsAreArray(expected));
    EXPECT_EQ(typed[1], "TypeText(\"1.\\tQ1\\r\")");
    EXPECT_EQ(typed[19], "TypeText(\"10.\\tQ10\\r\")");
}

TEST(ComposeExamDocument, PassesTextsUnchangedWhateverTheyHold) {
    FormatRows rows = examRows();
    rows[0] = row("  Tab\there  ", "", "", false);
    rows[1].titleText.clear();
    rows[2].titleText.clear();
    const Lines lines = compose({{1, "Línea 1\nLínea 2 \"citada\"", {"sin blanco", ""}}}, rows, {});
    EXPECT_THAT(typedLines(lines),
                ElementsAreArray({"TypeText(\"  Tab\\there  \\r\")",
                                  "TypeText(\"1.\\tLínea 1\\nLínea 2 \\\"citada\\\"\\r\")",
                                  "TypeText(\"a)\\tsin blanco\\r\")", "TypeText(\"b)\\t\\r\")",
                                  "TypeText(\"\\r\")"}));
    const auto title = std::find(lines.begin(), lines.end(), "TypeText(\"  Tab\\there  \\r\")");
    ASSERT_GE(title - lines.begin(), 2);
    EXPECT_EQ(*(title - 2), "SetFontName(\"\")");
    EXPECT_EQ(*(title - 1), "SetFontSize(\"\")");
}

TEST(CountingDocumentOperations, CountsWhatTheRecordingRecords) {
    std::vector<TestQuestion> questions = twoQuestions();
    RecordingDocumentOperations recording;
    CountingDocumentOperations counting;
    ComposeExamDocument(questions, examRows(), {}, recording);
    ComposeExamDocument(questions, examRows(), {}, counting);
    EXPECT_EQ(counting.operations(), recording.lines().size());
    // Typed bytes: the footer and its field codes, the three titles, two question lines, five
    // answers and two empty lines.
    const std::size_t typed = std::string("Página  de PAGEPAGEREF Fin_Examen \\h").size() +
                              std::string("Examen de Historia\r 2º ESO B \rNombre:\r").size() +
                              std::string("1.\t¿Quién escribió el Quijote?\r").size() +
                              std::string("a)\tCervantes\rb)\tLope\rc)\tGóngora\r\r").size() +
                              std::string("2.\t¿Capital de Francia?\r").size() +
                              std::string("a)\tParís\rb)\tRoma\r\r").size();
    EXPECT_EQ(counting.typedCharacters(), typed);
}

TEST(RecordingDocumentOperations, QuotesTextsWithEveryControlCharacterVisible) {
    EXPECT_EQ(RecordingDocumentOperations::quoted("a\r\n\tb"), "\"a\\r\\n\\tb\"");
    EXPECT_EQ(RecordingDocumentOperations::quoted("\"x\" \\ y"), "\"\\\"x\\\" \\\\ y\"");
    EXPECT_EQ(RecordingDocumentOperations::quoted(std::string("\x00\x01\x1f\x7f", 4)),
              "\"\\x00\\x01\\x1F\\x7F\"");
    EXPECT_EQ(RecordingDocumentOperations::quoted("¿Qué? ñ €"), "\"¿Qué? ñ €\"");
}

TEST(RecordingDocumentOperations, RecordsEveryOperationWithItsArgument) {
    RecordingDocumentOperations r;
    r.CreateApplication();
    r.AddDocument();
    r.ShowApplication();
    r.SetColumnCount(2);
    r.SetLineBetweenColumns(false);
    r.SetLeftMargin(-1);
    r.SetRightMargin(32767);
    r.SetTopMargin(20);
    r.SetBottomMargin(40);
    r.SetSpaceAfter(8);
    r.SetLeftIndent(20);
    r.SetBold(true);
    r.SetFontName("Arial");
    r.SetFontSize("10,5");
    r.TypeText("x\r");
    r.ReleaseApplication();
    EXPECT_THAT(r.lines(), ElementsAreArray(
                               {"CreateApplication()", "AddDocument()", "ShowApplication()",
                                "SetColumnCount(2)", "SetLineBetweenColumns(false)",
                                "SetLeftMargin(-1)", "SetRightMargin(32767)", "SetTopMargin(20)",
                                "SetBottomMargin(40)", "SetSpaceAfter(8)", "SetLeftIndent(20)",
                                "SetBold(true)", "SetFontName(\"Arial\")", "SetFontSize(\"10,5\")",
                                "TypeText(\"x\\r\")", "ReleaseApplication()"}));
}

TEST(ComposeExamDocument, KeepsEveryQuestionWithItsAnswersOrItsRoomToWrite) {
    const Lines kinds = linesOf(compose(twoQuestions(), examRows(), {}),
                                {"SetKeepWithNext(", "TypeText(\"1", "TypeText(\"2", "TypeText(\"a",
                                 "TypeText(\"b", "TypeText(\"c", "TypeText(\"\\r"});
    EXPECT_THAT(kinds,
                ElementsAreArray(
                    {"SetKeepWithNext(true)", "TypeText(\"1.\\t¿Quién escribió el Quijote?\\r\")",
                     "SetKeepWithNext(true)", "TypeText(\"a)\")", "SetKeepWithNext(true)",
                     "TypeText(\"b)\")",
                     // The last answer lets the next paragraph go to another column.
                     "SetKeepWithNext(false)", "TypeText(\"c)\")", "TypeText(\"\\r\")",
                     "SetKeepWithNext(true)", "TypeText(\"2.\\t¿Capital de Francia?\\r\")",
                     "SetKeepWithNext(true)", "TypeText(\"a)\")", "SetKeepWithNext(false)",
                     "TypeText(\"b)\")", "TypeText(\"\\r\")"}));

    LayoutOptions blank;
    blank.WithoutAnswers = true;
    const std::vector<TestQuestion> one{{1, "Q", {" a"}}, {2, "Sin nada", {}}};
    EXPECT_THAT(linesOf(compose(one, examRows(), blank), {"SetKeepWithNext(", "TypeText(\"\\r"}),
                ElementsAreArray({"SetKeepWithNext(true)", "TypeText(\"\\r\")", "TypeText(\"\\r\")",
                                  "SetKeepWithNext(false)", "TypeText(\"\\r\")",
                                  "SetKeepWithNext(true)", "TypeText(\"\\r\")", "TypeText(\"\\r\")",
                                  "SetKeepWithNext(false)", "TypeText(\"\\r\")"}));
    // A question without answers has nothing to keep with.
    EXPECT_THAT(linesOf(compose({{1, "Sola", {}}}, examRows(), {}), {"SetKeepWithNext("}),
                ElementsAreArray({"SetKeepWithNext(false)"}));
}

Lines composeVersions(const std::vector<SectionedTest>& versions, const FormatRows& rows,
                      const LayoutOptions& layout, AnswerKey key) {
    RecordingDocumentOperations recording;
    ComposeExamDocument(versions, rows, layout, key, recording);
    return recording.lines();
}

TEST(ComposeExamDocument, OneVersionWithoutKeyOrHeadingIsTheDocumentOfOneTest) {
    LayoutOptions layout;
    layout.TwoColumns = true;
    layout.NarrowMargins = true;
    const std::vector<SectionedTest> one{{{"", twoQuestions()}}};
    EXPECT_EQ(composeVersions(one, examRows(), layout, AnswerKey::Without),
              compose(twoQuestions(), examRows(), layout));
}

TEST(ExamDocumentStream, SendsTheOperationsOfTheWholeTestAQuestionAtATime) {
    for (const bool withoutAnswers : {false, true}) {
        LayoutOptions layout;
        layout.TwoColumns = true;
        layout.WithoutAnswers = withoutAnswers;
        RecordingDocumentOperations recording;
        ExamDocumentStream stream(examRows(), layout, recording);
        stream.begin();
        for (const TestQuestion& question : twoQuestions())
            stream.addQuestion(TestQuestion{99, question.text, question.answers});
        stream.end();
        const std::vector<SectionedTest> one{{{"", twoQuestions()}}};
        EXPECT_EQ(recording.lines(), composeVersions(one, examRows(), layout, AnswerKey::Without));
    }
}

// Two versions of a test of two sections: B has the sections' questions in another order and
// the answers in another order; the key follows the right answers.
std::vector<SectionedTest> twoVersionsOfTwoSections() {
    const TestQuestion h1{1, "H1", {" r", " x"}, 0};
    const TestQuestion h2{2, "H2", {" x", " y", " r"}, 2};
    const TestQuestion g1{3, "G1", {" x", " r"}, 1};
    const TestQuestion h2b{1, "H2", {" r", " y", " x"}, 0};
    const TestQuestion h1b{2, "H1", {" x", " r"}, 1};
    const TestQuestion g1b{3, "G1", {" r", " x"}, 0};
    return {{{"Historia", {h1, h2}}, {"Geografía", {g1}}},
            {{"Historia", {h2b, h1b}}, {"Geografía", {g1b}}}};
}

// The operations sent for the footer of each part, one line each, joined with " | ".
Lines footers(const Lines& lines) {
    Lines found;
    bool inFooter = false;
    for (const std::string& line : lines) {
        if (line == "EditFooter()") {
            inFooter = true;
            found.emplace_back();
        } else if (line == "EndFooterEditing()") {
            inFooter = false;
        } else if (inFooter) {
            found.back() += (found.back().empty() ? "" : " | ") + line;
        }
    }
    return found;
}

TEST(ComposeExamDocument, VersionsStartOnAnOddPageAndNameThemselvesInTheThirdTitle) {
    const Lines lines =
        composeVersions(twoVersionsOfTwoSections(), examRows(), {}, AnswerKey::Without);
    EXPECT_THAT(typedLines(lines, true), ElementsAreArray({
                                             "TypeText(\"Examen de Historia\\r\")",
                                             "TypeText(\" 2º ESO B \\r\")",
                                             "TypeText(\"Nombre: — Versión A\\r\")",
                                             "TypeText(\"Historia\\r\")",
                                             "TypeText(\"1.\\tH1\\r\")",
                                             "TypeText(\"a)\\tr\\r\")",
                                             "TypeText(\"b)\\tx\\r\")",
                                             "TypeText(\"\\r\")",
                                             "TypeText(\"2.\\tH2\\r\")",
                                             "TypeText(\"a)\\tx\\r\")",
                                             "TypeText(\"b)\\ty\\r\")",
                                             "TypeText(\"c)\\tr\\r\")",
                                             "TypeText(\"\\r\")",
                                             "TypeText(\"Geografía\\r\")",
                                             "TypeText(\"3.\\tG1\\r\")",
                                             "TypeText(\"a)\\tx\\r\")",
                                             "TypeText(\"b)\\tr\\r\")",
                                             "TypeText(\"\\r\")",
                                             "InsertSectionBreak(OddPage)",
                                             "TypeText(\"Examen de Historia\\r\")",
                                             "TypeText(\" 2º ESO B \\r\")",
                                             "TypeText(\"Nombre: — Versión B\\r\")",
                                             "TypeText(\"Historia\\r\")",
                                             "TypeText(\"1.\\tH2\\r\")",
                                             "TypeText(\"a)\\tr\\r\")",
                                             "TypeText(\"b)\\ty\\r\")",
                                             "TypeText(\"c)\\tx\\r\")",
                                             "TypeText(\"\\r\")",
                                             "TypeText(\"2.\\tH1\\r\")",
                                             "TypeText(\"a)\\tx\\r\")",
                                             "TypeText(\"b)\\tr\\r\")",
                                             "TypeText(\"\\r\")",
                                             "TypeText(\"Geografía\\r\")",
                                             "TypeText(\"3.\\tG1\\r\")",
                                             "TypeText(\"a)\\tr\\r\")",
                                             "TypeText(\"b)\\tx\\r\")",
                                             "TypeText(\"\\r\")",
                                         }));

    // Every page names its version and its page within it; B's pages are numbered anew and
    // counted up to the bookmark at B's end.
    const std::string look = "SetAlignment(Center) | SetBold(false) | "
                             "SetFontName(\"Fuente Inexistente\") | SetFontSize(\"10\") | ";
    EXPECT_THAT(
        footers(lines),
        ElementsAreArray(
            {look + "TypeText(\"Versión A · Página \") | InsertField(\"PAGE\") | "
                    "TypeText(\" de \") | InsertField(\"PAGEREF Fin_Version_A \\\\h\")",
             "SetFooterLinkedToPrevious(false) | ClearFooter() | RestartPageNumbers() | " + look +
                 "TypeText(\"Versión B · Página \") | InsertField(\"PAGE\") | "
                 "TypeText(\" de \") | InsertField(\"PAGEREF Fin_Version_B \\\\h\")"}));
    const auto at = std::find(lines.begin(), lines.end(), "InsertSectionBreak(OddPage)");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at - 1), "AddBookmark(\"Fin_Version_A\")");
    // After the break the first title starts at the margin, without tab stops.
    EXPECT_EQ(Lines(at + 1, at + 5), (Lines{"SetLeftIndent(0)", "SetFirstLineIndent(0)",
                                            "ClearTabStops()", "EditFooter()"}));
    EXPECT_EQ(lines[lines.size() - 2], "AddBookmark(\"Fin_Version_B\")");
    // A heading is bold, in the questions' font and size, and keeps with its first question.
    const auto heading = std::find(lines.begin(), lines.end(), "TypeText(\"Historia\\r\")");
    EXPECT_EQ(Lines(heading - 8, heading),
              (Lines{"SetBold(true)", "SetSpaceAfter(6)", "SetFontName(\"Verdana\")",
                     "SetFontSize(\"11\")", "SetLeftIndent(0)", "SetFirstLineIndent(0)",
                     "ClearTabStops()", "SetKeepWithNext(true)"}));

    // Printed on one side, the next version starts on the next page.
    LayoutOptions oneSided;
    oneSided.OneSided = true;
    const Lines plain =
        composeVersions(twoVersionsOfTwoSections(), examRows(), oneSided, AnswerKey::With);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), "InsertSectionBreak(NewPage)"), 2);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), "InsertSectionBreak(OddPage)"), 0);

    // An empty third title: the label alone, in title 3's settings.
    FormatRows rows = examRows();
    rows[2].titleText.clear();
    const Lines labelled =
        composeVersions(twoVersionsOfTwoSections(), rows, {}, AnswerKey::Without);
    const auto label = std::find(labelled.begin(), labelled.end(), "TypeText(\"Versión A\\r\")");
    ASSERT_NE(label, labelled.end());
    EXPECT_EQ(Lines(label - 4, label),
              (Lines{"SetBold(true)", "SetSpaceAfter(8)", "SetFontName(\"Courier New\")",
                     "SetFontSize(\"10\")"}));
}

TEST(ComposeExamDocument, InTwoColumnsTheTitlesRunAcrossThePageOverTheQuestions) {
    LayoutOptions layout;
    layout.TwoColumns = true;
    layout.LineBetweenColumns = true;
    const Lines lines =
        composeVersions(twoVersionsOfTwoSections(), examRows(), layout, AnswerKey::With);
    EXPECT_THAT(
        linesOf(lines, {"InsertSectionBreak(", "SetColumnCount(", "SetLineBetween",
                        "TypeText(\"Nombre", "TypeText(\"Historia", "TypeText(\"Clave"}),
        ElementsAreArray({"TypeText(\"Nombre: — Versión A\\r\")", "InsertSectionBreak(Continuous)",
                          "SetColumnCount(2)", "SetLineBetweenColumns(true)",
                          "TypeText(\"Historia\\r\")", "InsertSectionBreak(OddPage)",
                          "SetColumnCount(1)", "TypeText(\"Nombre: — Versión B\\r\")",
                          "InsertSectionBreak(Continuous)", "SetColumnCount(2)",
                          "TypeText(\"Historia\\r\")", "InsertSectionBreak(OddPage)",
                          "SetColumnCount(1)", "TypeText(\"Clave · Página \")",
                          "TypeText(\"Clave de «Examen de Historia»\\r\")"}));
}

TEST(ComposeExamDocument, TheKeyPageNamesTheExamAndHasTheRightLetterOfEveryVersion) {
    const ExamFacts facts{"22/12/2026", {"Historia", "Geografía"}, 12345u};
    RecordingDocumentOperations recording;
    ComposeExamDocument(twoVersionsOfTwoSections(), examRows(), {}, AnswerKey::With, facts,
                        recording);
    const Lines& lines = recording.lines();
    const auto start =
        std::find(lines.begin(), lines.end(),
                  "TypeText(\"Clave de «Examen de Historia», Historia, Geografía, 22/12/2026, "
                  "semilla 12345\\r\")");
    ASSERT_NE(start, lines.end());
    EXPECT_EQ(Lines(start - 5, start),
              (Lines{"EndFooterEditing()", "SetBold(true)", "SetSpaceAfter(2)",
                     "SetFontName(\"Verdana\")", "SetFontSize(\"11\")"}));
    EXPECT_EQ(footers(lines).back(),
              "SetFooterLinkedToPrevious(false) | ClearFooter() | RestartPageNumbers() | "
              "SetAlignment(Center) | SetBold(false) | SetFontName(\"Fuente Inexistente\") | "
              "SetFontSize(\"10\") | TypeText(\"Clave · Página \") | InsertField(\"PAGE\") | "
              "TypeText(\" de \") | InsertField(\"PAGEREF Fin_Clave \\\\h\")");
    EXPECT_THAT(
        Lines(start + 1, lines.end()),
        ElementsAreArray(
            {"SetBold(false)", "SetSpaceAfter(8)",
             // The note, smaller.
             "SetFontSize(\"9\")",
             "TypeText(\"En cada fichero, la respuesta correcta es la marcada con «*», "
             "o la primera si no hay ninguna marcada.\\r\")",
             "SetSpaceAfter(0)", "SetFontSize(\"11\")", "SetNoProofing(true)", "AddTable(4, 3)",
             "SetRowRepeatsAsHeader(true)", "SetBold(true)", "TypeText(\"Pregunta\")",
             "MoveToNextCell()", "TypeText(\"A\")", "MoveToNextCell()", "TypeText(\"B\")",
             "SetBold(false)", "MoveToNextCell()", "TypeText(\"1\")", "MoveToNextCell()",
             "TypeText(\"a\")", "MoveToNextCell()", "TypeText(\"a\")", "MoveToNextCell()",
             "TypeText(\"2\")", "MoveToNextCell()", "TypeText(\"c\")", "MoveToNextCell()",
             "TypeText(\"b\")", "MoveToNextCell()", "TypeText(\"3\")", "MoveToNextCell()",
             "TypeText(\"b\")", "MoveToNextCell()", "TypeText(\"a\")", "MoveToDocumentEnd()",
             "SetNoProofing(false)", "AddBookmark(\"Fin_Clave\")", "ReleaseApplication()"}));

    // Without facts the heading names the first title line alone; without it, nothing.
    FormatRows untitled = examRows();
    untitled[0].titleText.clear();
    const Lines bare = composeVersions(twoVersionsOfTwoSections(), untitled, {}, AnswerKey::With);
    EXPECT_EQ(std::count(bare.begin(), bare.end(), "TypeText(\"Clave\\r\")"), 1);

    // Without answers there is nothing to key.
    LayoutOptions blank;
    blank.WithoutAnswers = true;
    const Lines noKey =
        composeVersions(twoVersionsOfTwoSections(), examRows(), blank, AnswerKey::With);
    EXPECT_EQ(std::count(noKey.begin(), noKey.end(), "AddTable(4, 3)"), 0);
    EXPECT_EQ(std::count(noKey.begin(), noKey.end(), "InsertSectionBreak(OddPage)"), 1);
}

TEST(ComposeExamDocument, AKeyOfManyVersionsIsMadeSmallerToFitAcrossThePage) {
    // The size the key's cells are set to, just before its table.
    const auto cellSize = [](int versionCount, bool narrow) {
        std::vector<SectionedTest> versions(std::size_t(versionCount),
                                            SectionedTest{{"", {TestQuestion{1, "Q", {" a"}, 0}}}});
        LayoutOptions layout;
        layout.NarrowMargins = narrow;
        const Lines lines = composeVersions(versions, examRows(), layout, AnswerKey::With);
        const auto table = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("AddTable(");
        });
        const auto size =
            std::find_if(std::make_reverse_iterator(table), lines.rend(),
                         [](const std::string& line) { return line.starts_with("SetFontSize("); });
        return size == lines.rend() ? std::string() : *size;
    };
    EXPECT_EQ(cellSize(10, false), "SetFontSize(\"11\")") << "the questions' size fits";
    EXPECT_EQ(cellSize(26, false), "SetFontSize(\"8\")");
    EXPECT_EQ(cellSize(26, true), "SetFontSize(\"11\")") << "narrow margins leave room";
}

TEST(ComposeExamDocument, AKeyOfAQuestionWithoutAnswersShowsADash) {
    const std::vector<SectionedTest> one{{{"", {TestQuestion{1, "Q", {}}}}}};
    const Lines lines = composeVersions(one, examRows(), {}, AnswerKey::With);
    EXPECT_THAT(linesOf(lines, {"AddTable(", "TypeText(\"—", "TypeText(\"Versión"}),
                ElementsAreArray({"AddTable(2, 2)", "TypeText(\"—\")"}));
}

} // namespace
