#include "document/wordprocessor/word_application.h"

#include "document/exam_document_composer.h"
#include "document/word_automation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

using automation::ObjectPtr;
using automation::Value;
using wordprocessor::CharacterFormat;
using wordprocessor::CreateWordApplication;
using wordprocessor::Document;
using wordprocessor::PageSetup;
using wordprocessor::Paragraph;
using wordprocessor::SectionKind;

struct Release {
    std::vector<Document> documents;
    bool visible = false;
};

/// Drives one embedded application by member names, as a late-bound client does, and keeps
/// what the application gives its release handler.
class WordApplicationTest : public ::testing::Test {
protected:
    WordApplicationTest() {
        m_application =
            CreateWordApplication([this](const std::vector<Document>& documents, bool visible) {
                m_releases.push_back(Release{documents, visible});
            });
    }

    /// Reads the path property by property from the application; nullptr where it breaks off.
    ObjectPtr walk(std::initializer_list<std::string_view> path) {
        ObjectPtr current = m_application;
        for (std::string_view name : path) {
            if (!current)
                return nullptr;
            current = current->getProperty(name);
        }
        return current;
    }

    bool put(std::initializer_list<std::string_view> path, std::string_view member, Value value) {
        ObjectPtr target = walk(path);
        return target && target->putProperty(member, value);
    }

    bool call(std::initializer_list<std::string_view> path, std::string_view member,
              std::vector<Value> arguments = {}) {
        ObjectPtr target = walk(path);
        return target && target->callMethod(member, arguments);
    }

    bool addDocument() { return call({"Documents"}, "Add"); }
    bool type(const std::string& text) { return call({"selection"}, "TypeText", {Value(text)}); }

    /// Drops the application and gives the only document it handed over on release.
    Document releaseSingleDocument() {
        m_application.reset();
        EXPECT_EQ(m_releases.size(), 1u);
        if (m_releases.size() != 1 || m_releases[0].documents.size() != 1) {
            ADD_FAILURE() << "expected one release with one document";
            return {};
        }
        return m_releases[0].documents[0];
    }

    // Declared first so that it outlives the application, whose release at the fixture's end
    // still reports into it.
    std::vector<Release> m_releases;
    ObjectPtr m_application;
};

std::string textOf(const Paragraph& paragraph) {
    std::string text;
    for (const auto& run : paragraph.runs)
        text += run.text;
    return text;
}

void expectPageEquals(const PageSetup& actual, const PageSetup& expected) {
    EXPECT_EQ(actual.widthTwips, expected.widthTwips);
    EXPECT_EQ(actual.heightTwips, expected.heightTwips);
    EXPECT_EQ(actual.leftMarginTwips, expected.leftMarginTwips);
    EXPECT_EQ(actual.rightMarginTwips, expected.rightMarginTwips);
    EXPECT_EQ(actual.topMarginTwips, expected.topMarginTwips);
    EXPECT_EQ(actual.bottomMarginTwips, expected.bottomMarginTwips);
    EXPECT_EQ(actual.columnCount, expected.columnCount);
    EXPECT_EQ(actual.lineBetweenColumns, expected.lineBetweenColumns);
}

TEST_F(WordApplicationTest, ANewDocumentIsOneEmptyParagraphWithTheDocumentDefaults) {
    ASSERT_TRUE(addDocument());
    const Document document = releaseSingleDocument();
    ASSERT_EQ(document.paragraphs.size(), 1u);
    EXPECT_TRUE(document.paragraphs[0].runs.empty());
    EXPECT_EQ(document.paragraphs[0].spaceAfterTwips, 0);
    EXPECT_EQ(document.paragraphs[0].leftIndentTwips, 0);
    expectPageEquals(document.page, PageSetup{});
}

TEST_F(WordApplicationTest, FontSettingsApplyToTheTextTypedNextOnly) {
    ASSERT_TRUE(addDocument());
    ASSERT_TRUE(type("plain "));
    ASSERT_TRUE(put({"selection", "Font"}, "Bold", true));
    ASSERT_TRUE(put({"Selection", "font"}, "name", std::string("Arial")));
    ASSERT_TRUE(put({"SELECTION", "FONT"}, "SIZE", std::string("14")));
    ASSERT_TRUE(type("bold"));
    ASSERT_TRUE(type(" still bold"));

    const Document document = releaseSingleDocument();
    ASSERT_EQ(document.paragraphs.size(), 1u);
    const auto& runs = document.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "plain ");
    EXPECT_EQ(runs[0].format, CharacterFormat{});
    EXPECT_EQ(runs[1].text, "bold still bold");
    EXPECT_EQ(runs[1].format, (CharacterFormat{"Arial", 28, true}));
}

TEST_F(WordApplicationTest, AParagraphEndCarriesTheParagraphAndCharacterSettingsOn) {
    ASSERT_TRUE(addDocument());
    ASSERT_TRUE(put({"selection", "ParagraphFormat"}, "Spaceafter", std::int16_t{8}));
    ASSERT_TRUE(put({"selection", "ParagraphFormat"}, "LeftIndent", std::int16_t{20}));
    ASSERT_TRUE(put({"selection", "Font"}, "Bold", true));
    ASSERT_TRUE(type("Title\rNext"));
    // Changes only the paragraph of the insertion point, not the one already ended.
    ASSERT_TRUE(put({"selection", "ParagraphFormat"}, "Spaceafter", std::int16_t{3}));
    ASSERT_TRUE(type("\r"));

    const Document document = releaseSingleDocument();
    ASSERT_EQ(document.paragraphs.size(), 3u);
    EXPECT_EQ(textOf(document.paragraphs[0]), "Title");
    EXPECT_EQ(document.paragraphs[0].spaceAfterTwips, 160);
    EXPECT_EQ(document.paragraphs[0].leftIndentTwips, 400);
    EXPECT_EQ(textOf(document.paragraphs[1]), "Next");
    EXPECT_EQ(document.paragraphs[1].spaceAfterTwips, 60);
    EXPECT_EQ(document.paragraphs[1].leftIndentTwips, 400);
    ASSERT_EQ(document.paragraphs[1].runs.size(), 1u);
    EXPECT_TRUE(document.paragraphs[1].runs[0].format.bold);
    EXPECT_TRUE(document.paragraphs[2].runs.empty());
    EXPECT_EQ(document.paragraphs[2].spaceAfterTwips, 60);
    EXPECT_EQ(document.paragraphs[2].leftIndentTwips, 400);
}

TEST_F(WordApplicationTest, TabsAndLineFeedsStayInTheTextAndRepeatedParagraphEndsMakeEmptyOnes) {
    ASSERT_TRUE(addDocument());
    ASSERT_TRUE(type("a)\t answer\nsecond line\r\r\rlast"));
    const Document document = releaseSingleDocument();
    ASSERT_EQ(document.paragraphs.size(), 4u);
    EXPECT_EQ(textOf(document.paragraphs[0]), "a)\t answer\nsecond line");
    EXPECT_TRUE(document.paragraphs[1].runs.empty());
    EXPECT_TRUE(document.paragraphs[2].runs.empty());
    EXPECT_EQ(textOf(document.paragraphs[3]), "last");
}

TEST_F(WordApplicationTest, AnEmptyParagraphKeepsTheFormatInForceForItsMark) {
    ASSERT_TRUE(addDocument());
    ASSERT_TRUE(put({"selection", "Font"}, "Name", std::string("Arial")));
    ASSERT_TRUE(put({"selection", "Font"}, "Size", std::string("16")));
    ASSERT_TRUE(type("\r"));
    ASSERT_TRUE(put({"selection", "Font"}, "Size", std::string("10")));
    ASSERT_TRUE(type("Nombre\r"));
    const Document document = releaseSingleDocument();
    ASSERT_EQ(document.paragraphs.size(), 3u);
    EXPECT_TRUE(document.paragraphs[0].runs.empty());
    EXPECT_EQ(document.paragraphs[0].emptyMarkFormat, (CharacterFormat{"Arial", 32, false}));
    // A paragraph with text has its mark from its text, whatever came before it.
    EXPECT_EQ(document.paragraphs[1].emptyMarkFormat, std::nullopt);
    EXPECT_EQ(document.paragraphs[2].emptyMarkFormat, std::nullopt);
}

TEST_F(WordApplicationTest, PageSetupReachedThroughTheSelectionOrTheActiveDocumentIsTheSame) {
    ASSERT_TRUE(addDocument());
    ASSERT_TRUE(call({"selection", "PageSetup", "TextColumns"}, "SetCount", {std::int16_t{2}}));
    ASSERT_TRUE(put({"selection", "PageSetup", "TextColumns"}, "LineBetween", true));
    ASSERT_TRUE(put({"ActiveDocument", "PageSetup"}, "LeftMargin", std::int16_t{40}));
    ASSERT_TRUE(put({"ActiveDocument", "PageSetup"}, "rightMargin", std::int16_t{40}));
    ASSERT_TRUE(put({"ActiveDocument", "PageSetup"}, "topmargin", std::int16_t{20}));
    ASSERT_TRUE(put({"activedocument", "pagesetup"}, "bottommargin", std::int16_t{40}));
    ASSERT_TRUE(put({"selection", "PageSetup"}, "TopMargin", std::int16_t{21}));

    const Document document = releaseSingleDocument();
    PageSetup expected;
    expected.columnCount = 2;
    expected.lineBetweenColumns = true;
    expected.leftMarginTwips = 800;
    expected.rightMarginTwips = 800;
    expected.topMarginTwips = 420;
    expected.bottomMarginTwips = 800;
    expectPageEquals(document.page, expected);
}

TEST_F(WordApplicationTest, WithoutADocumentOnlyTheApplicationAndItsDocumentsAnswer) {
    EXPECT_EQ(walk({"selection"}), nullptr);
    EXPECT_EQ(walk({"ActiveDocument"}), nullptr);
    EXPECT_NE(walk({"Documents"}), nullptr);
    EXPECT_TRUE(put({}, "Visible", true));
    m_application.reset();
    ASSERT_EQ(m_releases.size(), 1u);
    EXPECT_TRUE(m_releases[0].documents.empty());
    EXPECT_TRUE(m_releases[0].visible);
}

TEST_F(WordApplicationTest, UnknownMembersAndMisusedMembersFailAndChangeNothing) {
    ASSERT_TRUE(addDocument());
    EXPECT_EQ(walk({"Document"}), nullptr);
    EXPECT_EQ(walk({"selection", "Fonts"}), nullptr);
    EXPECT_EQ(walk({"selection", "Font", "Bold"}), nullptr); // not an object
    EXPECT_EQ(walk({"Visible"}), nullptr);
    EXPECT_EQ(walk({"ActiveDocument", "ParagraphFormat"}), nullptr);
    EXPECT_EQ(walk({"ActiveDocument", "PageSetup", "Margins"}), nullptr);
    EXPECT_FALSE(put({"selection"}, "Font", true)); // an object, not a value
    EXPECT_FALSE(put({"selection", "Font"}, "Italic", true));
    EXPECT_FALSE(put({"selection", "ParagraphFormat"}, "SpaceBefore", std::int16_t{6}));
    EXPECT_FALSE(put({"ActiveDocument", "PageSetup"}, "Gutter", std::int16_t{6}));
    EXPECT_FALSE(put({"selection", "PageSetup", "TextColumns"}, "Count", std::int16_t{2}));
    EXPECT_FALSE(put({}, "Visibles", true));
    EXPECT_FALSE(call({}, "Quit"));
    EXPECT_FALSE(call({"selection"}, "TypeTexts", {std::string("x")}));
    EXPECT_FALSE(call({"selection"}, "TypeText"));
    EXPECT_FALSE(call({"selection"}, "TypeText", {std::string("x"), std::string("y")}));
    EXPECT_FALSE(call({"selection"}, "TypeText", {true}));
    EXPECT_FALSE(call({"Documents"}, "Add", {std::string("template.dotx")}));
    EXPECT_FALSE(call({"selection", "PageSetup", "TextColumns"}, "SetCount"));
    EXPECT_FALSE(put({"selection", "Font"}, "Name", std::string()));
    EXPECT_FALSE(put({"selection", "Font"}, "Name", true));

    const Document document = releaseSingleDocument();
    ASSERT_EQ(document.paragraphs.size(), 1u);
    EXPECT_TRUE(document.paragraphs[0].runs.empty());
    expectPageEquals(document.page, PageSetup{});
}

TEST_F(WordApplicationTest, AFailedSizeLeavesTheSizeInForceBeforeIt) {
    ASSERT_TRUE(addDocument());
    ASSERT_TRUE(put({"selection", "Font"}, "Size", std::string("20")));
    EXPECT_FALSE(put({"selection", "Font"}, "Size", std::string("doce")));
    ASSERT_TRUE(type("x"));
    const Document document = releaseSingleDocument();
    ASSERT_EQ(document.paragraphs[0].runs.size(), 1u);
    EXPECT_EQ(document.paragraphs[0].runs[0].format.halfPoints, 40);
}

TEST_F(WordApplicationTest, AnIntegerCanStandForATextAndForAFlag) {
    ASSERT_TRUE(addDocument());
    ASSERT_TRUE(put({"selection", "Font"}, "Bold", std::int16_t{1}));
    ASSERT_TRUE(put({"selection", "Font"}, "Name", std::int16_t{42}));
    ASSERT_TRUE(call({"selection"}, "TypeText", {std::int16_t{-7}}));
    ASSERT_TRUE(put({"selection", "Font"}, "Bold", std::int16_t{0}));
    ASSERT_TRUE(type("x"));
    const Document document = releaseSingleDocument();
    const auto& runs = document.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "-7");
    EXPECT_EQ(runs[0].format, (CharacterFormat{"42", 24, true}));
    EXPECT_FALSE(runs[1].format.bold);
}

TEST_F(WordApplicationTest, MarginsMustLeaveRoomForTextOnThePage) {
    ASSERT_TRUE(addDocument());
    // A4 is about 595 pt across: 300 + 280 leaves less than 36 pt.
    ASSERT_TRUE(put({"ActiveDocument", "PageSetup"}, "LeftMargin", std::int16_t{300}));
    EXPECT_FALSE(put({"ActiveDocument", "PageSetup"}, "RightMargin", std::int16_t{280}));
    ASSERT_TRUE(put({"ActiveDocument", "PageSetup"}, "RightMargin", std::int16_t{250}));
    EXPECT_FALSE(put({"ActiveDocument", "PageSetup"}, "TopMargin", std::int16_t{820}));
    const Document document = releaseSingleDocument();
    EXPECT_EQ(document.page.leftMarginTwips, 6000);
    EXPECT_EQ(document.page.rightMarginTwips, 5000);
    EXPECT_EQ(document.page.topMarginTwips, PageSetup{}.topMarginTwips);
}

TEST_F(WordApplicationTest, EachAddedDocumentBecomesActiveWithItsOwnDefaults) {
    ASSERT_TRUE(addDocument());
    ASSERT_TRUE(put({"selection", "Font"}, "Bold", true));
    ASSERT_TRUE(put({"ActiveDocument", "PageSetup"}, "LeftMargin", std::int16_t{40}));
    ASSERT_TRUE(type("first"));
    ObjectPtr firstSelection = walk({"selection"});
    ASSERT_TRUE(addDocument());
    ASSERT_TRUE(type("second"));
    // A selection read before the second document was added still belongs to the first.
    ASSERT_TRUE(firstSelection->callMethod("TypeText", std::vector<Value>{std::string("!")}));
    firstSelection.reset();

    m_application.reset();
    ASSERT_EQ(m_releases.size(), 1u);
    const auto& documents = m_releases[0].documents;
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(textOf(documents[0].paragraphs[0]), "first!");
    EXPECT_EQ(documents[0].page.leftMarginTwips, 800);
    EXPECT_EQ(textOf(documents[1].paragraphs[0]), "second");
    EXPECT_EQ(documents[1].paragraphs[0].runs[0].format, CharacterFormat{});
    expectPageEquals(documents[1].page, PageSetup{});
}

TEST_F(WordApplicationTest, ReleaseHappensOnceWhenTheApplicationGoesEvenWhileItsObjectsLive) {
    ASSERT_TRUE(addDocument());
    ASSERT_TRUE(put({}, "Visible", true));
    ASSERT_TRUE(type("kept"));
    ObjectPtr font = walk({"selection", "Font"});
    ObjectPtr documents = walk({"Documents"});
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(m_releases.empty());

    m_application.reset();
    ASSERT_EQ(m_releases.size(), 1u);
    EXPECT_TRUE(m_releases[0].visible);
    ASSERT_EQ(m_releases[0].documents.size(), 1u);
    EXPECT_EQ(textOf(m_releases[0].documents[0].paragraphs[0]), "kept");

    // The application has gone: what was read from it fails, and nothing is released again.
    EXPECT_FALSE(font->putProperty("Bold", true));
    EXPECT_FALSE(documents->callMethod("Add", {}));
    font.reset();
    documents.reset();
    EXPECT_EQ(m_releases.size(), 1u);
}

TEST_F(WordApplicationTest, AnApplicationNeverMadeVisibleSaysSoOnRelease) {
    ASSERT_TRUE(addDocument());
    ASSERT_TRUE(put({}, "Visible", true));
    ASSERT_TRUE(put({}, "visible", std::int16_t{0}));
    EXPECT_FALSE(put({}, "Visible", std::string("True")));
    m_application.reset();
    ASSERT_EQ(m_releases.size(), 1u);
    EXPECT_FALSE(m_releases[0].visible);
    EXPECT_EQ(m_releases[0].documents.size(), 1u);
}

TEST(WordApplication, ASecondApplicationHasADocumentSetOfItsOwn) {
    std::vector<std::vector<Document>> released;
    auto record = [&released](const std::vector<Document>& documents, bool) {
        released.push_back(documents);
    };
    ObjectPtr first = CreateWordApplication(record);
    ObjectPtr second = CreateWordApplication(record);
    ASSERT_TRUE(first->getProperty("Documents")->callMethod("Add", {}));
    ASSERT_TRUE(first->getProperty("Documents")->callMethod("Add", {}));
    EXPECT_EQ(second->getProperty("selection"), nullptr);
    ASSERT_TRUE(second->getProperty("Documents")->callMethod("Add", {}));
    ASSERT_TRUE(second->getProperty("selection")
                    ->callMethod("TypeText", std::vector<Value>{std::string("second")}));
    second.reset();
    first.reset();
    ASSERT_EQ(released.size(), 2u);
    ASSERT_EQ(released[0].size(), 1u);
    EXPECT_EQ(textOf(released[0][0].paragraphs[0]), "second");
    ASSERT_EQ(released[1].size(), 2u);
    EXPECT_TRUE(released[1][0].paragraphs[0].runs.empty());
    EXPECT_TRUE(released[1][1].paragraphs[0].runs.empty());
}

struct HandOffRow {
    const char* name;
    bool visible;
    int documentCount;
    bool handedOff;
};

class HandOffWhenVisibleTest : public ::testing::TestWithParam<HandOffRow> {};

TEST_P(HandOffWhenVisibleTest, HandsTheDocumentsOverOnlyWhenVisibleWithADocument) {
    const HandOffRow& row = GetParam();
    std::vector<std::vector<Document>> handed;
    ObjectPtr application = CreateWordApplication(wordprocessor::HandOffWhenVisible(
        [&handed](const std::vector<Document>& documents) { handed.push_back(documents); }));
    for (int i = 0; i < row.documentCount; ++i)
        ASSERT_TRUE(application->getProperty("Documents")->callMethod("Add", {}));
    ASSERT_TRUE(application->putProperty("Visible", row.visible));
    application.reset();
    ASSERT_EQ(handed.size(), row.handedOff ? 1u : 0u);
    if (row.handedOff) {
        EXPECT_EQ(handed[0].size(), static_cast<std::size_t>(row.documentCount));
    }
}

INSTANTIATE_TEST_SUITE_P(Release, HandOffWhenVisibleTest,
                         ::testing::Values(HandOffRow{"VisibleWithOneDocument", true, 1, true},
                                           HandOffRow{"VisibleWithTwoDocuments", true, 2, true},
                                           HandOffRow{"VisibleWithoutDocument", true, 0, false},
                                           HandOffRow{"HiddenWithDocument", false, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One value put to one member of a new document; `expected` is the setting it leaves, none
// when the member must fail and leave the default.
struct ValueRow {
    const char* name;
    std::vector<std::string_view> path;
    std::string_view member;
    Value value;
    std::optional<int> expected;
};

int readSetting(const Document& document, std::string_view member) {
    const Paragraph& paragraph = document.paragraphs.back();
    if (member == "Size") {
        return paragraph.runs.empty() ? -1 : paragraph.runs.back().format.halfPoints;
    }
    if (member == "Spaceafter")
        return paragraph.spaceAfterTwips;
    if (member == "LeftIndent")
        return paragraph.leftIndentTwips;
    if (member == "LeftMargin")
        return document.page.leftMarginTwips;
    if (member == "rightMargin")
        return document.page.rightMarginTwips;
    if (member == "topmargin")
        return document.page.topMarginTwips;
    if (member == "bottommargin")
        return document.page.bottomMarginTwips;
    if (member == "SetCount")
        return document.page.columnCount;
    ADD_FAILURE() << "no reader for " << member;
    return -1;
}

int defaultSetting(std::string_view member) {
    Document fresh;
    fresh.paragraphs.back().runs.push_back({"x", CharacterFormat{}});
    return readSetting(fresh, member);
}

class MemberValueTest : public ::testing::TestWithParam<ValueRow> {};

TEST_P(MemberValueTest, TakesWhatWordTakesAndRefusesTheRest) {
    const ValueRow& row = GetParam();
    std::vector<Document> released;
    ObjectPtr application = CreateWordApplication(
        [&released](const std::vector<Document>& documents, bool) { released = documents; });
    ASSERT_TRUE(application->getProperty("Documents")->callMethod("Add", {}));
    ObjectPtr target = application;
    for (std::string_view name : row.path) {
        target = target->getProperty(name);
        ASSERT_NE(target, nullptr) << name;
    }
    const bool taken = row.member == "SetCount"
                           ? target->callMethod(row.member, std::span<const Value>(&row.value, 1))
                           : target->putProperty(row.member, row.value);
    EXPECT_EQ(taken, row.expected.has_value());
    target.reset();
    ASSERT_TRUE(application->getProperty("selection")
                    ->callMethod("TypeText", std::vector<Value>{std::string("x")}));
    application.reset();
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(readSetting(released[0], row.member),
              row.expected.value_or(defaultSetting(row.member)));
}

const std::vector<std::string_view> Font{"selection", "Font"};
const std::vector<std::string_view> ParagraphFormat{"selection", "ParagraphFormat"};
const std::vector<std::string_view> Page{"ActiveDocument", "PageSetup"};
const std::vector<std::string_view> Columns{"selection", "PageSetup", "TextColumns"};

INSTANTIATE_TEST_SUITE_P(
    FontSize, MemberValueTest,
    ::testing::Values(ValueRow{"Whole", Font, "Size", std::string("12"), 24},
                      ValueRow{"DecimalPoint", Font, "Size", std::string("10.5"), 21},
                      ValueRow{"DecimalComma", Font, "Size", std::string("10,5"), 21},
                      ValueRow{"BlanksAround", Font, "Size", std::string(" \t14 "), 28},
                      ValueRow{"RoundedUpToHalfPoint", Font, "Size", std::string("10.3"), 21},
                      ValueRow{"RoundedDownToHalfPoint", Font, "Size", std::string("10.2"), 20},
                      ValueRow{"LeadingZeros", Font, "Size", std::string("0009"), 18},
                      ValueRow{"Smallest", Font, "Size", std::string("1"), 2},
                      ValueRow{"Largest", Font, "Size", std::string("1638"), 3276},
                      ValueRow{"Integer", Font, "Size", std::int16_t{9}, 18},
                      ValueRow{"Word", Font, "Size", std::string("doce"), std::nullopt},
                      ValueRow{"Empty", Font, "Size", std::string(""), std::nullopt},
                      ValueRow{"OnlyBlanks", Font, "Size", std::string("  "), std::nullopt},
                      ValueRow{"Zero", Font, "Size", std::string("0"), std::nullopt},
                      ValueRow{"BelowOne", Font, "Size", std::string("0.9"), std::nullopt},
                      ValueRow{"TooLarge", Font, "Size", std::string("2000"), std::nullopt},
                      ValueRow{"JustTooLarge", Font, "Size", std::string("1638.5"), std::nullopt},
                      ValueRow{"Negative", Font, "Size", std::string("-12"), std::nullopt},
                      ValueRow{"WithUnit", Font, "Size", std::string("12pt"), std::nullopt},
                      ValueRow{"TwoSeparators", Font, "Size", std::string("1.2.3"), std::nullopt},
                      ValueRow{"InnerBlank", Font, "Size", std::string("1 2"), std::nullopt},
                      ValueRow{"HugeDigits", Font, "Size", std::string(400, '9'), std::nullopt},
                      ValueRow{"IntegerZero", Font, "Size", std::int16_t{0}, std::nullopt},
                      ValueRow{"Boolean", Font, "Size", true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Lengths, MemberValueTest,
    ::testing::Values(
        ValueRow{"SpaceAfter", ParagraphFormat, "Spaceafter", std::int16_t{6}, 120},
        ValueRow{"SpaceAfterAsText", ParagraphFormat, "Spaceafter", std::string("4,5"), 90},
        ValueRow{"SpaceAfterLargest", ParagraphFormat, "Spaceafter", std::int16_t{1584}, 31680},
        ValueRow{"SpaceAfterTooLarge", ParagraphFormat, "Spaceafter", std::int16_t{1585},
                 std::nullopt},
        ValueRow{"SpaceAfterNegative", ParagraphFormat, "Spaceafter", std::int16_t{-1},
                 std::nullopt},
        ValueRow{"SpaceAfterBoolean", ParagraphFormat, "Spaceafter", true, std::nullopt},
        ValueRow{"IndentNegative", ParagraphFormat, "LeftIndent", std::int16_t{-1584}, -31680},
        ValueRow{"IndentTooNegative", ParagraphFormat, "LeftIndent", std::int16_t{-1585},
                 std::nullopt},
        ValueRow{"IndentTooLarge", ParagraphFormat, "LeftIndent", std::int16_t{1585}, std::nullopt},
        ValueRow{"IndentNotANumber", ParagraphFormat, "LeftIndent", std::string("veinte"),
                 std::nullopt},
        ValueRow{"LeftMarginZero", Page, "LeftMargin", std::int16_t{0}, 0},
        ValueRow{"LeftMarginNegative", Page, "LeftMargin", std::int16_t{-1}, std::nullopt},
        ValueRow{"RightMarginAsText", Page, "rightMargin", std::string(" 40 "), 800},
        ValueRow{"RightMarginTooLarge", Page, "rightMargin", std::int16_t{1585}, std::nullopt},
        ValueRow{"TopMarginDecimal", Page, "topmargin", std::string("20.25"), 405},
        ValueRow{"TopMarginLargestBeyondThePage", Page, "topmargin", std::int16_t{1584},
                 std::nullopt},
        ValueRow{"BottomMargin", Page, "bottommargin", std::int16_t{40}, 800},
        ValueRow{"BottomMarginEmptyText", Page, "bottommargin", std::string(), std::nullopt},
        ValueRow{"BottomMarginBoolean", Page, "bottommargin", false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    ColumnCount, MemberValueTest,
    ::testing::Values(ValueRow{"Two", Columns, "SetCount", std::int16_t{2}, 2},
                      ValueRow{"One", Columns, "SetCount", std::int16_t{1}, 1},
                      ValueRow{"Most", Columns, "SetCount", std::int16_t{45}, 45},
                      ValueRow{"AsText", Columns, "SetCount", std::string("3"), 3},
                      ValueRow{"Zero", Columns, "SetCount", std::int16_t{0}, std::nullopt},
                      ValueRow{"TooMany", Columns, "SetCount", std::int16_t{46}, std::nullopt},
                      ValueRow{"Negative", Columns, "SetCount", std::int16_t{-2}, std::nullopt},
                      ValueRow{"Fraction", Columns, "SetCount", std::string("2.5"), std::nullopt},
                      ValueRow{"Boolean", Columns, "SetCount", true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExpectedParagraph {
    std::string text;
    int spaceAfterTwips;
    int leftIndentTwips;
};

TEST(WordApplication, TakesAWholeExamFromWordAutomation) {
    FormatRows rows;
    rows[0] = FormatRow{"Examen de Historia", "Arial", "16", true, {}};
    rows[1] = FormatRow{"", "Arial", "14", false, {}};
    rows[2] = FormatRow{"Grupo B", "Arial", "14", false, {}};
    rows[QuestionsRow] = FormatRow{"", "Times New Roman", "12", true, {}};
    rows[AnswersRow] = FormatRow{"", "Courier New", "doce", false, {}};
    const std::vector<TestQuestion> questions{{1, "Primera", {" uno", " dos"}}, {2, "Segunda", {}}};
    LayoutOptions layout;
    layout.TwoColumns = true;
    layout.LineBetweenColumns = true;
    layout.NarrowMargins = true;

    std::vector<Release> releases;
    WordAutomation word([&releases] {
        return CreateWordApplication(
            [&releases](const std::vector<Document>& documents, bool visible) {
                releases.push_back(Release{documents, visible});
            });
    });
    ComposeExamDocument(questions, rows, layout, word);

    ASSERT_EQ(releases.size(), 1u);
    EXPECT_TRUE(releases[0].visible);
    ASSERT_EQ(releases[0].documents.size(), 1u);
    const Document& document = releases[0].documents[0];
    EXPECT_EQ(document.page.columnCount, 2);
    EXPECT_TRUE(document.page.lineBetweenColumns);
    EXPECT_EQ(document.page.leftMarginTwips, 800);
    EXPECT_EQ(document.page.rightMarginTwips, 800);
    EXPECT_EQ(document.page.topMarginTwips, 800);
    EXPECT_EQ(document.page.bottomMarginTwips, 800);
    EXPECT_EQ(document.page.footerDistanceTwips, 400);
    // The titles across the page, the questions in two columns after a continuous break.
    EXPECT_EQ(document.page.kind, SectionKind::Continuous);

    const std::vector<ExpectedParagraph> expected{{"Examen de Historia", 160, 0},
                                                  {"Grupo B", 160, 0},
                                                  {"", 160, 0},
                                                  {"1.\tPrimera", 120, 340},
                                                  {"a)\tuno", 60, 800},
                                                  {"b)\tdos", 60, 800},
                                                  {"", 60, 800},
                                                  {"2.\tSegunda", 120, 340},
                                                  {"", 120, 340},
                                                  {"", 120, 340}};
    ASSERT_EQ(document.paragraphs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(textOf(document.paragraphs[i]), expected[i].text);
        EXPECT_EQ(document.paragraphs[i].spaceAfterTwips, expected[i].spaceAfterTwips);
        EXPECT_EQ(document.paragraphs[i].leftIndentTwips, expected[i].leftIndentTwips);
    }
    ASSERT_TRUE(document.paragraphs[2].sectionEnd);
    EXPECT_EQ(document.paragraphs[2].sectionEnd->columnCount, 1);
    // Question and answer texts hang at a tab stop after their number and label.
    EXPECT_EQ(document.paragraphs[3].firstLineIndentTwips, -340);
    EXPECT_EQ(document.paragraphs[3].tabStopsTwips, std::vector<int>{340});
    EXPECT_EQ(document.paragraphs[4].firstLineIndentTwips, -400);
    EXPECT_EQ(document.paragraphs[4].tabStopsTwips, std::vector<int>{800});
    EXPECT_EQ(document.paragraphs[0].runs[0].format, (CharacterFormat{"Arial", 32, true}));
    EXPECT_EQ(document.paragraphs[1].runs[0].format, (CharacterFormat{"Arial", 28, false}));
    EXPECT_EQ(document.paragraphs[3].runs[0].format,
              (CharacterFormat{"Times New Roman", 24, true}));
    // The answers' size "doce" is refused, so they keep the questions' 12 pt; the label is
    // not checked for spelling, the answer is.
    ASSERT_EQ(document.paragraphs[4].runs.size(), 2u);
    EXPECT_EQ(document.paragraphs[4].runs[0].format,
              (CharacterFormat{"Courier New", 24, false, true}));
    EXPECT_EQ(document.paragraphs[4].runs[1].format, (CharacterFormat{"Courier New", 24, false}));
    // The bookmark the footer counts the pages up to stands at the end.
    ASSERT_EQ(document.paragraphs.back().runs.size(), 1u);
    EXPECT_EQ(document.paragraphs.back().runs[0].bookmark, "Fin_Examen");
    ASSERT_EQ(document.footers.size(), 1u);
    ASSERT_EQ(document.footers[0].paragraphs.size(), 1u);
    const Paragraph& footer = document.footers[0].paragraphs[0];
    EXPECT_TRUE(footer.centered);
    EXPECT_EQ(textOf(footer), "Página 1 de 1");
    ASSERT_EQ(footer.runs.size(), 4u);
    EXPECT_EQ(footer.runs[1].fieldCode, "PAGE");
    EXPECT_EQ(footer.runs[3].fieldCode, "PAGEREF Fin_Examen \\h");
    EXPECT_EQ(footer.runs[0].format, (CharacterFormat{"Courier New", 20, false}));
}

TEST(RegisterAsWordApplication, MakesWordApplicationTheEmbeddedWordProcessor) {
    wordprocessor::RegisterAsWordApplication();
    // The program's own table only: on Windows CreateObject asks the system first.
    ObjectPtr first = automation::CreateInProcessObject("Word.application");
    ObjectPtr second = automation::CreateInProcessObject("Word.Application");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Never made visible, so nothing goes to the desktop when they are released.
    ASSERT_TRUE(first->getProperty("Documents")->callMethod("Add", {}));
    EXPECT_NE(first->getProperty("selection"), nullptr);
    EXPECT_EQ(second->getProperty("selection"), nullptr);
}

} // namespace

namespace {

using wordprocessor::Table;

class WordApplicationTables : public WordApplicationTest {
protected:
    /// ActiveDocument.Tables.Add(Selection.Range, rows, columns), as a client does it.
    ObjectPtr addTable(Value rows, Value columns) {
        ObjectPtr range = walk({"selection", "Range"});
        ObjectPtr tables = walk({"ActiveDocument", "Tables"});
        if (!range || !tables)
            return nullptr;
        const std::vector<Value> arguments{range, rows, columns};
        return tables->callMethodForObject("Add", arguments);
    }
    bool nextCell() { return call({"selection"}, "MoveRight", {Value(std::int16_t(12))}); }
    bool toEnd() { return call({"selection"}, "EndKey", {Value(std::int16_t(6))}); }
};

std::string cellText(const Table& table, std::size_t row, std::size_t column) {
    return textOf(table.rows.at(row).at(column).paragraphs.at(0));
}

TEST_F(WordApplicationTables,
       ATableStandsBeforeTheParagraphOfTheInsertionPointAndIsTypedCellByCell) {
    ASSERT_TRUE(addDocument());
    ASSERT_TRUE(type("Clave\r"));
    ASSERT_TRUE(put({"selection", "ParagraphFormat"}, "SpaceAfter", std::int16_t(2)));
    const ObjectPtr table = addTable(std::int16_t(2), std::string("2"));
    ASSERT_TRUE(table);
    ASSERT_TRUE(put({"selection", "Font"}, "Bold", true));
    ASSERT_TRUE(type("Pregunta"));
    ASSERT_TRUE(nextCell());
    ASSERT_TRUE(put({"selection", "Font"}, "Bold", false));
    ASSERT_TRUE(type("A"));
    ASSERT_TRUE(nextCell());
    ASSERT_TRUE(type("1"));
    ASSERT_TRUE(call({"selection"}, "MoveRight",
                     {Value(std::int16_t(12)), Value(std::int16_t(1)), Value(std::int16_t(0))}));
    ASSERT_TRUE(type("b"));
    // From the last cell Word adds a row.
    ASSERT_TRUE(nextCell());
    ASSERT_TRUE(type("extra"));
    ASSERT_TRUE(table->getProperty("Borders")->putProperty("Enable", true));
    ASSERT_TRUE(toEnd());
    ASSERT_TRUE(type("after"));

    const Document document = releaseSingleDocument();
    ASSERT_EQ(document.tables.size(), 1u);
    const Table& key = document.tables[0];
    EXPECT_EQ(key.beforeParagraph, 1u);
    EXPECT_EQ(key.columnCount, 2);
    EXPECT_TRUE(key.borders);
    ASSERT_EQ(key.rows.size(), 3u);
    EXPECT_EQ(cellText(key, 0, 0), "Pregunta");
    EXPECT_TRUE(key.rows[0][0].paragraphs[0].runs[0].format.bold);
    EXPECT_EQ(cellText(key, 0, 1), "A");
    EXPECT_FALSE(key.rows[0][1].paragraphs[0].runs[0].format.bold);
    EXPECT_EQ(cellText(key, 1, 0), "1");
    EXPECT_EQ(cellText(key, 1, 1), "b");
    EXPECT_EQ(cellText(key, 2, 0), "extra");
    EXPECT_EQ(cellText(key, 2, 1), "");
    // The cells took the settings of the paragraph where the table was added.
    EXPECT_EQ(key.rows[1][1].paragraphs[0].spaceAfterTwips, 40);
    ASSERT_EQ(document.paragraphs.size(), 2u);
    EXPECT_EQ(textOf(document.paragraphs[0]), "Clave");
    EXPECT_EQ(textOf(document.paragraphs[1]), "after");
}

TEST_F(WordApplicationTables, TableMembersRefuseWhatWordRefuses) {
    ASSERT_TRUE(addDocument());
    EXPECT_FALSE(nextCell()) << "no table to move in";
    EXPECT_FALSE(addTable(std::int16_t(0), std::int16_t(2)));
    EXPECT_FALSE(addTable(std::int16_t(2), std::int16_t(64)));
    EXPECT_FALSE(addTable(std::int16_t(2), std::string("dos")));
    ObjectPtr tables = walk({"ActiveDocument", "Tables"});
    ASSERT_TRUE(tables);
    const std::vector<Value> noRange{std::int16_t(1), std::int16_t(1), std::int16_t(1)};
    EXPECT_FALSE(tables->callMethodForObject("Add", noRange)) << "the first argument is a range";

    // A range of another document does not place a table in this one.
    ObjectPtr firstRange = walk({"selection", "Range"});
    ASSERT_TRUE(addDocument());
    const std::vector<Value> otherRange{firstRange, std::int16_t(1), std::int16_t(1)};
    EXPECT_FALSE(walk({"ActiveDocument", "Tables"})->callMethodForObject("Add", otherRange));

    ASSERT_TRUE(addTable(std::int16_t(1), std::int16_t(1)));
    EXPECT_FALSE(addTable(std::int16_t(1), std::int16_t(1))) << "no table inside a table";
    EXPECT_FALSE(call({"selection"}, "InsertBreak", {Value(std::int16_t(7))}))
        << "no page break inside a table";
    EXPECT_FALSE(call({"selection"}, "MoveRight", {Value(std::int16_t(1))})) << "characters";
    EXPECT_FALSE(call({"selection"}, "EndKey", {Value(std::int16_t(5))})) << "a line";
    EXPECT_TRUE(toEnd());
}

TEST_F(WordApplicationTest, APageBreakIsTypedAtTheInsertionPointAndKeepWithNextCarriesOn) {
    ASSERT_TRUE(addDocument());
    ASSERT_TRUE(put({"selection", "ParagraphFormat"}, "KeepWithNext", true));
    ASSERT_TRUE(type("1. Pregunta\r"));
    ASSERT_TRUE(put({"selection", "ParagraphFormat"}, "KeepWithNext", std::int16_t(0)));
    ASSERT_TRUE(type("a) última\r"));
    EXPECT_FALSE(put({"selection", "ParagraphFormat"}, "KeepWithNext", std::string("sí")));
    ASSERT_TRUE(call({"selection"}, "InsertBreak", {Value(std::int16_t(7))}));
    ASSERT_TRUE(call({"selection"}, "InsertBreak"));
    EXPECT_FALSE(call({"selection"}, "InsertBreak", {Value(std::int16_t(8))})) << "a column break";
    // A section break to a new page ends the paragraph and keeps the page of the section.
    ASSERT_TRUE(type("Fin"));
    ASSERT_TRUE(
        call({"selection", "PageSetup", "TextColumns"}, "SetCount", {Value(std::int16_t(2))}));
    ASSERT_TRUE(call({"selection"}, "InsertBreak", {Value(std::int16_t(2))}));
    ASSERT_TRUE(
        call({"selection", "PageSetup", "TextColumns"}, "SetCount", {Value(std::int16_t(1))}));
    ASSERT_TRUE(type("Título\r"));

    const Document document = releaseSingleDocument();
    ASSERT_EQ(document.paragraphs.size(), 5u);
    EXPECT_TRUE(document.paragraphs[0].keepWithNext);
    EXPECT_FALSE(document.paragraphs[1].keepWithNext);
    ASSERT_EQ(document.paragraphs[2].runs.size(), 3u);
    EXPECT_TRUE(document.paragraphs[2].runs[0].pageBreak);
    EXPECT_TRUE(document.paragraphs[2].runs[1].pageBreak);
    EXPECT_EQ(document.paragraphs[2].runs[2].text, "Fin");
    ASSERT_TRUE(document.paragraphs[2].sectionEnd);
    EXPECT_EQ(document.paragraphs[2].sectionEnd->columnCount, 2);
    EXPECT_EQ(textOf(document.paragraphs[3]), "Título");
    EXPECT_FALSE(document.paragraphs[3].sectionEnd) << "a new paragraph ends no section";
    EXPECT_EQ(document.page.columnCount, 1) << "the last section has its own columns";
    EXPECT_FALSE(document.paragraphs[4].keepWithNext);
}

} // namespace
