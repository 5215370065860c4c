#include "document/word_automation.h"

#include "document/exam_document_composer.h"
#include "support/recording_document_operations.h"
#include "support/recording_automation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using Lines = std::vector<std::string>;

using Session = AutomationSession;
using RecordingObject = RecordingAutomationObject;

struct Fixture {
    std::shared_ptr<Session> session = std::make_shared<Session>();
    int created = 0;

    WordAutomation::ApplicationFactory factory() {
        return [this] {
            ++created;
            return std::make_shared<RecordingObject>(session, "");
        };
    }
};

// One operation as the automation sends it when every member answers.
struct OperationCase {
    const char* name;
    std::function<void(WordAutomation&)> send;
    Lines expected;
};

void PrintTo(const OperationCase& operation, std::ostream* out) {
    *out << operation.name;
}

class WordAutomationOperation : public ::testing::TestWithParam<OperationCase> {};

const OperationCase Operations[] = {
    {"AddDocument",
     [](WordAutomation& w) { w.AddDocument(); },
     {"get Documents", "call Documents.Add()"}},
    {"ShowApplication",
     [](WordAutomation& w) { w.ShowApplication(); },
     {"put Visible = bool true"}},
    {"SetColumnCount",
     [](WordAutomation& w) { w.SetColumnCount(2); },
     {"get selection", "get selection.PageSetup", "get selection.PageSetup.TextColumns",
      "call selection.PageSetup.TextColumns.SetCount(int16 2)"}},
    {"SetLineBetweenColumns",
     [](WordAutomation& w) { w.SetLineBetweenColumns(true); },
     {"get selection", "get selection.PageSetup", "get selection.PageSetup.TextColumns",
      "put selection.PageSetup.TextColumns.LineBetween = bool true"}},
    {"SetLeftMargin",
     [](WordAutomation& w) { w.SetLeftMargin(40); },
     {"get ActiveDocument", "get ActiveDocument.PageSetup",
      "put ActiveDocument.PageSetup.LeftMargin = int16 40"}},
    {"SetRightMargin",
     [](WordAutomation& w) { w.SetRightMargin(41); },
     {"get ActiveDocument", "get ActiveDocument.PageSetup",
      "put ActiveDocument.PageSetup.rightMargin = int16 41"}},
    {"SetTopMargin",
     [](WordAutomation& w) { w.SetTopMargin(20); },
     {"get ActiveDocument", "get ActiveDocument.PageSetup",
      "put ActiveDocument.PageSetup.topmargin = int16 20"}},
    {"SetBottomMargin",
     [](WordAutomation& w) { w.SetBottomMargin(-3); },
     {"get ActiveDocument", "get ActiveDocument.PageSetup",
      "put ActiveDocument.PageSetup.bottommargin = int16 -3"}},
    {"SetSpaceAfter",
     [](WordAutomation& w) { w.SetSpaceAfter(8); },
     {"get selection", "get selection.ParagraphFormat",
      "put selection.ParagraphFormat.Spaceafter = int16 8"}},
    {"SetLeftIndent",
     [](WordAutomation& w) { w.SetLeftIndent(20); },
     {"get selection", "get selection.ParagraphFormat",
      "put selection.ParagraphFormat.LeftIndent = int16 20"}},
    {"SetBoldOn",
     [](WordAutomation& w) { w.SetBold(true); },
     {"get selection", "get selection.Font", "put selection.Font.Bold = bool true"}},
    {"SetBoldOff",
     [](WordAutomation& w) { w.SetBold(false); },
     {"get selection", "get selection.Font", "put selection.Font.Bold = bool false"}},
    {"SetFontName",
     [](WordAutomation& w) { w.SetFontName("Fuente Inexistente"); },
     {"get selection", "get selection.Font",
      "put selection.Font.Name = string \"Fuente Inexistente\""}},
    // The size goes as the text itself, also when it is no number.
    {"SetFontSize",
     [](WordAutomation& w) { w.SetFontSize("12"); },
     {"get selection", "get selection.Font", "put selection.Font.Size = string \"12\""}},
    {"SetFontSizeAsAWord",
     [](WordAutomation& w) { w.SetFontSize("doce"); },
     {"get selection", "get selection.Font", "put selection.Font.Size = string \"doce\""}},
    {"TypeText",
     [](WordAutomation& w) { w.TypeText("a)\t ¿Sí?\r"); },
     {"get selection", "call selection.TypeText(string \"a)\\t ¿Sí?\\r\")"}},
    {"SetKeepWithNext",
     [](WordAutomation& w) { w.SetKeepWithNext(true); },
     {"get selection", "get selection.ParagraphFormat",
      "put selection.ParagraphFormat.KeepWithNext = bool true"}},
    // wdSectionBreakNextPage, wdSectionBreakOddPage, wdSectionBreakContinuous.
    {"InsertSectionBreak",
     [](WordAutomation& w) { w.InsertSectionBreak(SectionStart::NewPage); },
     {"get selection", "call selection.InsertBreak(int16 2)"}},
    {"InsertSectionBreakOddPage",
     [](WordAutomation& w) { w.InsertSectionBreak(SectionStart::OddPage); },
     {"get selection", "call selection.InsertBreak(int16 5)"}},
    {"InsertSectionBreakContinuous",
     [](WordAutomation& w) { w.InsertSectionBreak(SectionStart::Continuous); },
     {"get selection", "call selection.InsertBreak(int16 3)"}},
    {"SetFirstLineIndent",
     [](WordAutomation& w) { w.SetFirstLineIndent(-18); },
     {"get selection", "get selection.ParagraphFormat",
      "put selection.ParagraphFormat.FirstLineIndent = int16 -18"}},
    {"ClearTabStops",
     [](WordAutomation& w) { w.ClearTabStops(); },
     {"get selection", "get selection.ParagraphFormat", "get selection.ParagraphFormat.TabStops",
      "call selection.ParagraphFormat.TabStops.ClearAll()"}},
    {"AddTabStop",
     [](WordAutomation& w) { w.AddTabStop(38); },
     {"get selection", "get selection.ParagraphFormat", "get selection.ParagraphFormat.TabStops",
      "call selection.ParagraphFormat.TabStops.Add(int16 38)"}},
    // wdAlignParagraphCenter.
    {"SetAlignment",
     [](WordAutomation& w) { w.SetAlignment(ParagraphAlignment::Center); },
     {"get selection", "get selection.ParagraphFormat",
      "put selection.ParagraphFormat.Alignment = int16 1"}},
    {"SetNoProofing",
     [](WordAutomation& w) { w.SetNoProofing(true); },
     {"get selection", "put selection.NoProofing = bool true"}},
    // wdSpanishModernSort.
    {"SetLanguage",
     [](WordAutomation& w) { w.SetLanguage(3082); },
     {"get selection", "put selection.LanguageID = int16 3082"}},
    {"SetFooterDistance",
     [](WordAutomation& w) { w.SetFooterDistance(20); },
     {"get ActiveDocument", "get ActiveDocument.PageSetup",
      "put ActiveDocument.PageSetup.FooterDistance = int16 20"}},
    // The print layout (wdPrintView), then the primary footer (wdSeekPrimaryFooter).
    {"EditFooter",
     [](WordAutomation& w) { w.EditFooter(); },
     {"get ActiveWindow", "get ActiveWindow.View", "put ActiveWindow.View.Type = int16 3",
      "get ActiveWindow", "get ActiveWindow.View", "put ActiveWindow.View.SeekView = int16 4"}},
    {"SetFooterLinkedToPrevious",
     [](WordAutomation& w) { w.SetFooterLinkedToPrevious(false); },
     {"get selection", "get selection.HeaderFooter",
      "put selection.HeaderFooter.LinkToPrevious = bool false"}},
    {"ClearFooter",
     [](WordAutomation& w) { w.ClearFooter(); },
     {"get selection", "get selection.HeaderFooter", "get selection.HeaderFooter.Range",
      "put selection.HeaderFooter.Range.Text = string \"\""}},
    {"RestartPageNumbers",
     [](WordAutomation& w) { w.RestartPageNumbers(); },
     {"get selection", "get selection.HeaderFooter", "get selection.HeaderFooter.PageNumbers",
      "put selection.HeaderFooter.PageNumbers.RestartNumberingAtSection = bool true",
      "get selection", "get selection.HeaderFooter", "get selection.HeaderFooter.PageNumbers",
      "put selection.HeaderFooter.PageNumbers.StartingNumber = int16 1"}},
    // Selection.Fields.Add(Selection.Range, wdFieldEmpty, code, False).
    {"InsertField",
     [](WordAutomation& w) { w.InsertField("PAGE"); },
     {"get selection", "get selection.Range", "get selection", "get selection.Fields",
      "call selection.Fields.Add(object, int16 -1, string \"PAGE\", bool false)"}},
    // wdSeekMainDocument.
    {"EndFooterEditing",
     [](WordAutomation& w) { w.EndFooterEditing(); },
     {"get ActiveWindow", "get ActiveWindow.View", "put ActiveWindow.View.SeekView = int16 0"}},
    // ActiveDocument.Bookmarks.Add(name, Selection.Range).
    {"AddBookmark",
     [](WordAutomation& w) { w.AddBookmark("Fin_Clave"); },
     {"get selection", "get selection.Range", "get ActiveDocument", "get ActiveDocument.Bookmarks",
      "call ActiveDocument.Bookmarks.Add(string \"Fin_Clave\", object)"}},
    {"SetRowRepeatsAsHeader",
     [](WordAutomation& w) { w.SetRowRepeatsAsHeader(true); },
     {"get selection", "get selection.Rows", "put selection.Rows.HeadingFormat = bool true"}},
    // ActiveDocument.Tables.Add(Selection.Range, 4, 3).Borders.Enable = True.
    {"AddTable",
     [](WordAutomation& w) { w.AddTable(4, 3); },
     {"get selection", "get selection.Range", "get ActiveDocument", "get ActiveDocument.Tables",
      "call ActiveDocument.Tables.Add(object, int16 4, int16 3)",
      "get ActiveDocument.Tables.Add.Borders",
      "put ActiveDocument.Tables.Add.Borders.Enable = bool true"}},
    // wdCell.
    {"MoveToNextCell",
     [](WordAutomation& w) { w.MoveToNextCell(); },
     {"get selection", "call selection.MoveRight(int16 12)"}},
    // wdStory.
    {"MoveToDocumentEnd",
     [](WordAutomation& w) { w.MoveToDocumentEnd(); },
     {"get selection", "call selection.EndKey(int16 6)"}},
};

TEST_P(WordAutomationOperation, WalksItsPathAfreshAndKeepsOnlyTheApplication) {
    Fixture f;
    WordAutomation word(f.factory());
    word.CreateApplication();
    ASSERT_EQ(f.session->alive, 1);

    for (int round = 0; round < 2; ++round) {
        f.session->log.clear();
        GetParam().send(word);
        EXPECT_THAT(f.session->log, ElementsAreArray(GetParam().expected)) << "round " << round;
        EXPECT_EQ(f.session->alive, 1) << "an object along the path was kept";
    }
    word.ReleaseApplication();
    EXPECT_EQ(f.session->alive, 0);
    EXPECT_EQ(f.created, 1);
}

TEST_P(WordAutomationOperation, StopsSilentlyAtAFailingStepAndTheNextOperationGoesOn) {
    const Lines& full = GetParam().expected;
    // The member path of a log line: "get selection.Font" -> "selection.Font".
    const auto pathOf = [](const std::string& line) {
        const std::string path = line.substr(line.find(' ') + 1);
        return path.substr(0, path.find_first_of(" ("));
    };
    for (std::size_t step = 0; step < full.size(); ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        const std::string path = pathOf(full[step]);

        Fixture f;
        f.session->failing.insert(path);
        WordAutomation word(f.factory());
        word.CreateApplication();
        GetParam().send(word);

        // A member reached twice fails the first time: the operation ends there.
        std::size_t first = 0;
        while (pathOf(full[first]) != path)
            ++first;
        Lines expected(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(first) + 1);
        expected.back() += " failed";
        EXPECT_THAT(f.session->log, ElementsAreArray(expected));
        EXPECT_EQ(f.session->alive, 1);

        // Nothing of the failure stays behind: once the member answers, the same operation
        // goes through whole.
        f.session->failing.clear();
        f.session->log.clear();
        GetParam().send(word);
        EXPECT_THAT(f.session->log, ElementsAreArray(full));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WordAutomationOperation, ::testing::ValuesIn(Operations),
                         [](const ::testing::TestParamInfo<OperationCase>& info) {
                             return info.param.name;
                         });

void sendEveryOperation(WordAutomation& word) {
    for (const OperationCase& operation : Operations)
        operation.send(word);
}

TEST(WordAutomation, SendsNothingBeforeTheApplicationIsCreatedOrAfterItIsReleased) {
    Fixture f;
    WordAutomation word(f.factory());
    sendEveryOperation(word);
    EXPECT_EQ(f.created, 0);
    EXPECT_THAT(f.session->log, IsEmpty());

    word.CreateApplication();
    word.ReleaseApplication();
    EXPECT_EQ(f.session->alive, 0);
    sendEveryOperation(word);
    word.ReleaseApplication();
    EXPECT_THAT(f.session->log, IsEmpty());
}

TEST(WordAutomation, WithoutAWordProcessorEveryOperationFailsSilently) {
    int attempts = 0;
    WordAutomation word([&attempts] {
        ++attempts;
        return automation::ObjectPtr{};
    });
    word.CreateApplication();
    sendEveryOperation(word);
    word.ReleaseApplication();
    EXPECT_EQ(attempts, 1);
}

// Only the program's own class table is asked: on Windows the default would ask the system's
// automation support first, which could start a real word processor. The default itself is
// proved under Wine against a stand-in server (tests/windows).
TEST(WordAutomation, CreatesTheInProcessClassRegisteredAsWordApplication) {
    Fixture f;
    automation::RegisterInProcessClass("Word.application", f.factory());
    WordAutomation word([] { return automation::CreateInProcessObject("Word.application"); });
    word.CreateApplication();
    word.ShowApplication();
    word.ReleaseApplication();
    automation::RegisterInProcessClass("Word.application", {});
    EXPECT_EQ(f.created, 1);
    EXPECT_THAT(f.session->log, ElementsAreArray({"put Visible = bool true"}));
    EXPECT_EQ(f.session->alive, 0);
}

TEST(WordAutomation, ARejectedSizeFailsThatOperationAloneAndTheDocumentIsStillTyped) {
    Fixture f;
    f.session->failing.insert("selection.Font.Size");
    WordAutomation word(f.factory());
    FormatRows rows;
    for (FormatRow& row : rows) {
        row.fontName = "Arial";
        row.sizeText = "doce";
    }
    rows[0].titleText = "Examen";
    ComposeExamDocument(std::vector<TestQuestion>{{1, "P", {" x"}}}, rows, {}, word);

    Lines typed;
    int rejectedSizes = 0;
    for (const std::string& line : f.session->log) {
        if (line.starts_with("call selection.TypeText"))
            typed.push_back(line);
        if (line == "put selection.Font.Size = string \"doce\" failed")
            ++rejectedSizes;
    }
    EXPECT_THAT(typed, ElementsAreArray({"call selection.TypeText(string \"Página \")",
                                         "call selection.TypeText(string \" de \")",
                                         "call selection.TypeText(string \"Examen\\r\")",
                                         "call selection.TypeText(string \"1.\\tP\\r\")",
                                         "call selection.TypeText(string \"a)\")",
                                         "call selection.TypeText(string \"\\tx\\r\")",
                                         "call selection.TypeText(string \"\\r\")"}));
    EXPECT_EQ(rejectedSizes, 3);
    EXPECT_EQ(f.session->alive, 0);
}

} // namespace
