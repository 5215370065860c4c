#include "document/wordprocessor/docx_writer.h"
#include "document/wordprocessor/zip_writer.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"
#include "support/zip_reader.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace wordprocessor;
// Inside a test body, Run would name the test's own member.
using TextRun = wordprocessor::Run;

namespace {

constexpr const char* WordNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

/// Every entry of a zip held in memory, by name, in archive order.
struct Archive {
    std::vector<std::string> names;
    std::map<std::string, std::string> parts;
    std::vector<ZipEntry> entries; // without their data
};

Archive Unzip(const std::string& bytes) {
    Archive archive;
    ZipArchive zip = ReadZip(bytes);
    EXPECT_TRUE(zip.ok()) << "the container is not a sound zip: " << zip.error;
    for (ZipEntry& entry : zip.entries) {
        archive.names.push_back(entry.name);
        archive.parts[entry.name] = std::move(entry.data);
        entry.data.clear();
        archive.entries.push_back(std::move(entry));
    }
    return archive;
}

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

/// Parses a part strictly (no network, no recovery); null, with a failure, when it is not
/// well-formed XML.
XmlDoc Parse(const std::string& xml, const std::string& name) {
    xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), name.c_str(), nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    EXPECT_NE(doc, nullptr) << name << " is not well-formed XML";
    return XmlDoc(doc);
}

/// The string values of the nodes an XPath expression selects ("w" is WordprocessingML).
std::vector<std::string> Select(xmlDoc* doc, const std::string& expression) {
    std::vector<std::string> values;
    if (doc == nullptr)
        return values;
    xmlXPathContext* context = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(context, BAD_CAST "w", BAD_CAST WordNamespace);
    xmlXPathRegisterNs(context, BAD_CAST "ct",
                       BAD_CAST "http://schemas.openxmlformats.org/package/2006/content-types");
    xmlXPathRegisterNs(context, BAD_CAST "rel",
                       BAD_CAST "http://schemas.openxmlformats.org/package/2006/relationships");
    xmlXPathRegisterNs(context, BAD_CAST "cp",
                       BAD_CAST
                       "http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
    xmlXPathRegisterNs(context, BAD_CAST "dc", BAD_CAST "http://purl.org/dc/elements/1.1/");
    xmlXPathRegisterNs(context, BAD_CAST "dcterms", BAD_CAST "http://purl.org/dc/terms/");
    xmlXPathObject* result = xmlXPathEvalExpression(BAD_CAST expression.c_str(), context);
    EXPECT_NE(result, nullptr) << expression;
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

std::string SelectOne(xmlDoc* doc, const std::string& expression) {
    const std::vector<std::string> values = Select(doc, expression);
    EXPECT_EQ(values.size(), 1u) << expression;
    return values.empty() ? std::string("<none>") : values.front();
}

/// The spacing attribute `attribute` (e.g. "w:line") in force for the paragraph that
/// `paragraph` selects in the document part, resolved as a word processor does: the
/// paragraph's own, else its style's (the default paragraph style when it names none), else
/// the document defaults of the styles part; "<none>" when none of them gives it.
std::string EffectiveSpacing(xmlDoc* document, xmlDoc* styles, const std::string& paragraph,
                             const std::string& attribute) {
    const std::vector<std::string> own =
        Select(document, paragraph + "/w:pPr/w:spacing/@" + attribute);
    if (!own.empty())
        return own.front();
    const std::vector<std::string> named = Select(document, paragraph + "/w:pPr/w:pStyle/@w:val");
    const std::string style =
        named.empty() ? "//w:style[@w:type='paragraph' and @w:default='1']"
                      : "//w:style[@w:type='paragraph' and @w:styleId='" + named.front() + "']";
    const std::vector<std::string> styled =
        Select(styles, style + "/w:pPr/w:spacing/@" + attribute);
    if (!styled.empty())
        return styled.front();
    const std::vector<std::string> defaults =
        Select(styles, "//w:docDefaults/w:pPrDefault/w:pPr/w:spacing/@" + attribute);
    return defaults.empty() ? std::string("<none>") : defaults.front();
}

bool IsWord(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && node->ns &&
           xmlStrEqual(node->ns->href, BAD_CAST WordNamespace) &&
           xmlStrEqual(node->name, BAD_CAST name);
}

/// The text of every body paragraph as a reader sees it: <w:t> as its text, <w:tab/> as TAB,
/// <w:br/> as LF.
std::vector<std::string> ParagraphTexts(xmlDoc* doc) {
    std::vector<std::string> texts;
    const xmlNode* body = nullptr;
    for (const xmlNode* n = xmlDocGetRootElement(doc)->children; n; n = n->next)
        if (IsWord(n, "body"))
            body = n;
    if (body == nullptr)
        return texts;
    for (const xmlNode* p = body->children; p; p = p->next) {
        if (!IsWord(p, "p"))
            continue;
        std::string text;
        for (const xmlNode* r = p->children; r; r = r->next) {
            if (!IsWord(r, "r"))
                continue;
            for (const xmlNode* c = r->children; c; c = c->next) {
                if (IsWord(c, "t")) {
                    xmlChar* content = xmlNodeGetContent(c);
                    text += reinterpret_cast<const char*>(content);
                    xmlFree(content);
                } else if (IsWord(c, "tab")) {
                    text += '\t';
                } else if (IsWord(c, "br")) {
                    text += '\n';
                }
            }
        }
        texts.push_back(text);
    }
    return texts;
}

struct Written {
    Archive archive;
    XmlDoc document;
};

Written Write(const Document& document) {
    const std::optional<std::string> bytes = DocxBytes(document);
    EXPECT_TRUE(bytes.has_value());
    Written written{bytes ? Unzip(*bytes) : Archive{}, nullptr};
    written.document = Parse(written.archive.parts["word/document.xml"], "word/document.xml");
    return written;
}

Document OneParagraph(std::vector<TextRun> runs, int spaceAfter = 0, int indent = 0) {
    Document document;
    document.paragraphs = {Paragraph{spaceAfter, indent, std::move(runs)}};
    return document;
}

TextRun Plain(std::string text) {
    return TextRun{std::move(text), CharacterFormat{}};
}

} // namespace

TEST(DocxBytes, HoldsEveryPartWellFormedAndReferencedConsistently) {
    Written written = Write(Document{});
    const Archive& archive = written.archive;
    ASSERT_FALSE(archive.names.empty());
    // The content types go last, once the footers that need them are known.
    EXPECT_EQ(archive.names.back(), "[Content_Types].xml");
    for (const char* name : {"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                             "word/_rels/document.xml.rels", "word/styles.xml"})
        EXPECT_TRUE(archive.parts.count(name)) << name;

    std::map<std::string, XmlDoc> parsed;
    for (const auto& [name, xml] : archive.parts)
        parsed[name] = Parse(xml, name);

    // Every part named by a content type override or a relationship is in the container.
    for (const std::string& part :
         Select(parsed["[Content_Types].xml"].get(), "//ct:Override/@PartName"))
        EXPECT_TRUE(archive.parts.count(part.substr(1))) << part;
    EXPECT_EQ(SelectOne(parsed["[Content_Types].xml"].get(),
                        "//ct:Override[@PartName='/word/document.xml']/@ContentType"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    for (const std::string& target :
         Select(parsed["_rels/.rels"].get(), "//rel:Relationship/@Target"))
        EXPECT_TRUE(archive.parts.count(target)) << target;
    for (const std::string& target :
         Select(parsed["word/_rels/document.xml.rels"].get(), "//rel:Relationship/@Target"))
        EXPECT_TRUE(archive.parts.count("word/" + target)) << target;
}

TEST(DocxBytes, GivesEveryPartOneFixedTimeSoTheSameDocumentAlwaysGivesTheSameBytes) {
    const Archive archive = Unzip(DocxBytes(Document{}).value());
    ASSERT_FALSE(archive.entries.empty());
    // MS-DOS fields of 1 January 1980, 00:00: the earliest time a zip entry holds.
    for (const ZipEntry& entry : archive.entries) {
        EXPECT_EQ(entry.dosDate, (1 << 5) | 1) << entry.name;
        EXPECT_EQ(entry.dosTime, 0) << entry.name;
    }
    EXPECT_EQ(DocxBytes(Document{}), DocxBytes(Document{}));
}

TEST(DocxBytes, CarriesATitleAndATimeAsThePackagesCoreProperties) {
    // 2026-12-25 12:19:52 UTC; a title with XML's special characters and a control character.
    const CoreProperties properties{"Examen <1º> & \x01repaso", std::time_t{1798201192}};
    const Archive archive = Unzip(DocxBytes(Document{}, properties).value());
    ASSERT_TRUE(archive.parts.count("docProps/core.xml"));
    const XmlDoc core = Parse(archive.parts.at("docProps/core.xml"), "core.xml");
    EXPECT_EQ(SelectOne(core.get(), "/cp:coreProperties/dc:title"), "Examen <1º> & repaso");
    EXPECT_EQ(SelectOne(core.get(), "/cp:coreProperties/dcterms:created"), "2026-12-25T12:19:52Z");
    EXPECT_EQ(SelectOne(core.get(), "/cp:coreProperties/dcterms:modified"), "2026-12-25T12:19:52Z");
    // Named by the package, with its content type.
    const XmlDoc rels = Parse(archive.parts.at("_rels/.rels"), "rels");
    EXPECT_EQ(SelectOne(rels.get(), "//rel:Relationship[@Target='docProps/core.xml']/@Type"),
              "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
              "core-properties");
    const XmlDoc types = Parse(archive.parts.at("[Content_Types].xml"), "types");
    EXPECT_EQ(SelectOne(types.get(), "//ct:Override[@PartName='/docProps/core.xml']/@ContentType"),
              "application/vnd.openxmlformats-package.core-properties+xml");

    // A title alone; and nothing to say gives no part, the bytes of a document without.
    const Archive titled = Unzip(DocxBytes(Document{}, CoreProperties{"Historia"}).value());
    const XmlDoc titledCore = Parse(titled.parts.at("docProps/core.xml"), "core.xml");
    EXPECT_EQ(SelectOne(titledCore.get(), "/cp:coreProperties/dc:title"), "Historia");
    EXPECT_TRUE(Select(titledCore.get(), "//dcterms:created").empty());
    EXPECT_FALSE(Unzip(DocxBytes(Document{}).value()).parts.count("docProps/core.xml"));
    EXPECT_EQ(DocxBytes(Document{}, CoreProperties{}), DocxBytes(Document{}));
}

TEST(DocxBytes, StylesGiveANewDocumentItsDefaults) {
    Written written = Write(Document{});
    XmlDoc styles = Parse(written.archive.parts["word/styles.xml"], "word/styles.xml");
    const std::string defaults = "//w:docDefaults/w:rPrDefault/w:rPr/";
    // Runs in the model's default format are written without properties: these must match.
    const CharacterFormat model;
    EXPECT_EQ(model.fontName, "Times New Roman");
    EXPECT_EQ(model.halfPoints, 24);
    EXPECT_EQ(SelectOne(styles.get(), defaults + "w:rFonts/@w:ascii"), model.fontName);
    EXPECT_EQ(SelectOne(styles.get(), defaults + "w:rFonts/@w:hAnsi"), model.fontName);
    EXPECT_EQ(SelectOne(styles.get(), defaults + "w:rFonts/@w:cs"), model.fontName);
    EXPECT_EQ(SelectOne(styles.get(), defaults + "w:sz/@w:val"), std::to_string(model.halfPoints));
    EXPECT_EQ(SelectOne(styles.get(), defaults + "w:szCs/@w:val"),
              std::to_string(model.halfPoints));
    EXPECT_EQ(SelectOne(styles.get(), "//w:docDefaults/w:pPrDefault/w:pPr/w:spacing/@w:after"),
              "0");
    EXPECT_EQ(
        SelectOne(styles.get(), "//w:style[@w:default='1' and @w:type='paragraph']/@w:styleId"),
        "Normal");
}

TEST(DocxBytes, WritesAParagraphWithItsSpacingIndentAndFormattedRuns) {
    const CharacterFormat label{"Arial", 22, true};
    const CharacterFormat answer{"Liberation Serif", 21, false};
    Written written =
        Write(OneParagraph({TextRun{"a)\t", label}, TextRun{" Mercurio", answer}}, 60, 400));
    xmlDoc* doc = written.document.get();

    EXPECT_EQ(SelectOne(doc, "//w:p/w:pPr/w:spacing/@w:after"), "60");
    // Single line spacing, given directly or through the styles.
    XmlDoc styles = Parse(written.archive.parts["word/styles.xml"], "word/styles.xml");
    EXPECT_EQ(EffectiveSpacing(doc, styles.get(), "//w:p", "w:line"), "240");
    EXPECT_EQ(EffectiveSpacing(doc, styles.get(), "//w:p", "w:lineRule"), "auto");
    EXPECT_EQ(EffectiveSpacing(doc, styles.get(), "//w:p", "w:before"), "0");
    EXPECT_EQ(SelectOne(doc, "//w:p/w:pPr/w:ind/@w:left"), "400");

    EXPECT_EQ(Select(doc, "//w:r[1]/w:rPr/w:rFonts/@*"),
              (std::vector<std::string>{"Arial", "Arial", "Arial"}));
    EXPECT_EQ(Select(doc, "//w:r[1]/w:rPr/w:sz/@w:val | //w:r[1]/w:rPr/w:szCs/@w:val"),
              (std::vector<std::string>{"22", "22"}));
    EXPECT_EQ(Select(doc, "//w:r[1]/w:rPr/w:b").size(), 1u);
    EXPECT_EQ(Select(doc, "//w:r[2]/w:rPr/w:rFonts/@w:cs"),
              std::vector<std::string>{"Liberation Serif"});
    EXPECT_EQ(Select(doc, "//w:r[2]/w:rPr/w:sz/@w:val"), std::vector<std::string>{"21"});
    EXPECT_TRUE(Select(doc, "//w:r[2]/w:rPr/w:b").empty());

    // The TAB is an element of its own; the blank at the start of the answer survives.
    EXPECT_EQ(Select(doc, "//w:r[1]/w:tab").size(), 1u);
    EXPECT_EQ(Select(doc, "//w:t"), (std::vector<std::string>{"a)", " Mercurio"}));
    EXPECT_EQ(Select(doc, "//w:t[@xml:space='preserve']"), (std::vector<std::string>{" Mercurio"}));
    EXPECT_EQ(ParagraphTexts(doc), std::vector<std::string>{"a)\t Mercurio"});
}

TEST(DocxBytes, GivesAnEmptyParagraphTheFormatOfTheTextBeforeIt) {
    Document document;
    document.paragraphs = {
        Paragraph{0, 0, {TextRun{"Pregunta", CharacterFormat{"Arial", 28, true}}}}, Paragraph{}};
    Written written = Write(document);
    EXPECT_EQ(Select(written.document.get(), "//w:p/w:pPr/w:rPr/w:sz/@w:val"),
              (std::vector<std::string>{"28", "28"}));
    EXPECT_EQ(ParagraphTexts(written.document.get()), (std::vector<std::string>{"Pregunta", ""}));
}

TEST(DocxBytes, GivesAnEmptyParagraphTheFormatItWasEndedWith) {
    Document document;
    Paragraph emptyTitle;
    emptyTitle.emptyMarkFormat = CharacterFormat{"Arial", 32, true};
    document.paragraphs = {
        emptyTitle, Paragraph{0, 0, {TextRun{"Nombre", CharacterFormat{"Arial", 20, false}}}},
        Paragraph{}};
    Written written = Write(document);
    xmlDoc* doc = written.document.get();
    EXPECT_EQ(Select(doc, "//w:p[1]/w:pPr/w:rPr/w:rFonts/@w:ascii"),
              std::vector<std::string>{"Arial"});
    EXPECT_EQ(Select(doc, "//w:p/w:pPr/w:rPr/w:sz/@w:val"),
              (std::vector<std::string>{"32", "20", "20"}));
    EXPECT_EQ(Select(doc, "//w:p[1]/w:pPr/w:rPr/w:b").size(), 1u);
    EXPECT_TRUE(Select(doc, "//w:p[2]/w:pPr/w:rPr/w:b").empty());
}

TEST(DocxBytes, LeavesTheDefaultFontAndSizeToTheDocumentDefaults) {
    Document document;
    document.paragraphs = {
        Paragraph{0, 0, {TextRun{"x", CharacterFormat{}}}},
        Paragraph{0, 0, {TextRun{"y", CharacterFormat{"Arial", 24, false}}}},
        Paragraph{0, 0, {TextRun{"z", CharacterFormat{"Times New Roman", 20, true}}}}};
    Written written = Write(document);
    xmlDoc* doc = written.document.get();
    EXPECT_TRUE(Select(doc, "//w:p[1]//w:rPr").empty());
    EXPECT_EQ(Select(doc, "//w:p[2]/w:r/w:rPr/*").size(), 1u); // the font alone
    EXPECT_EQ(Select(doc, "//w:p[2]/w:r/w:rPr/w:rFonts/@w:ascii"),
              std::vector<std::string>{"Arial"});
    EXPECT_TRUE(Select(doc, "//w:p[3]/w:r/w:rPr/w:rFonts").empty());
    EXPECT_EQ(Select(doc, "//w:p[3]/w:r/w:rPr/w:sz/@w:val"), std::vector<std::string>{"20"});
    EXPECT_EQ(Select(doc, "//w:p[3]/w:r/w:rPr/w:b").size(), 1u);
}

TEST(DocxBytes, EscapesAFontNameAndLeavesAnEmptyOneToTheDefaults) {
    Document document;
    document.paragraphs = {
        Paragraph{0, 0, {TextRun{"x", CharacterFormat{"A\"&<>'\x01\tB", 24, false}}}},
        Paragraph{0, 0, {TextRun{"y", CharacterFormat{"", 24, false}}}}};
    Written written = Write(document);
    EXPECT_EQ(Select(written.document.get(), "//w:r/w:rPr/w:rFonts/@w:ascii"),
              std::vector<std::string>{"A\"&<>'B"});
}

struct PageCase {
    const char* name;
    PageSetup page;
    std::vector<std::string> margins; // top, right, bottom, left
    std::string columns;
    std::vector<std::string> separator;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class DocxPage : public testing::TestWithParam<PageCase> {};

TEST_P(DocxPage, WritesTheSectionOfThePage) {
    const PageCase& c = GetParam();
    Document document;
    document.page = c.page;
    Written written = Write(document);
    xmlDoc* doc = written.document.get();
    EXPECT_EQ(SelectOne(doc, "/w:document/w:body/w:sectPr/w:pgSz/@w:w"), "11906");
    EXPECT_EQ(SelectOne(doc, "/w:document/w:body/w:sectPr/w:pgSz/@w:h"), "16838");
    EXPECT_EQ(Select(doc, "//w:sectPr/w:pgMar/@w:top | //w:sectPr/w:pgMar/@w:right | "
                          "//w:sectPr/w:pgMar/@w:bottom | //w:sectPr/w:pgMar/@w:left"),
              c.margins);
    EXPECT_EQ(SelectOne(doc, "//w:sectPr/w:cols/@w:num"), c.columns);
    EXPECT_EQ(SelectOne(doc, "//w:sectPr/w:cols/@w:space"), "708");
    EXPECT_EQ(Select(doc, "//w:sectPr/w:cols/@w:sep"), c.separator);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DocxPage,
    testing::Values(PageCase{"NewDocument", PageSetup{}, {"1417", "1701", "1417", "1701"}, "1", {}},
                    PageCase{"NarrowMarginsTwoColumnsWithLine",
                             PageSetup{11906, 16838, 800, 800, 400, 800, 2, true},
                             {"400", "800", "800", "800"},
                             "2",
                             {"1"}},
                    PageCase{"TwoColumnsWithoutLine",
                             PageSetup{11906, 16838, 1701, 1701, 1417, 1417, 2, false},
                             {"1417", "1701", "1417", "1701"},
                             "2",
                             {}},
                    PageCase{"OutOfRangeBroughtIntoRange",
                             PageSetup{11906, 16838, -5, 99999, 0, 40000, 0, false},
                             {"0", "31680", "31680", "0"},
                             "1",
                             {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocxBytes, BringsSizesAndSpacingOutsideWordsRangesIntoThem) {
    Document document;
    document.paragraphs = {
        Paragraph{-20, 0, {TextRun{"a", CharacterFormat{"Arial", 0, false}}}},
        Paragraph{999999, 0, {TextRun{"b", CharacterFormat{"Arial", 99999, false}}}}};
    Written written = Write(document);
    EXPECT_EQ(Select(written.document.get(), "//w:pPr/w:spacing/@w:after"),
              (std::vector<std::string>{"0", "31680"}));
    EXPECT_EQ(Select(written.document.get(), "//w:r/w:rPr/w:sz/@w:val"),
              (std::vector<std::string>{"2", "3276"}));
}

struct TextCase {
    const char* name;
    std::string typed;
    std::string readBack;
};

std::string EveryByte() {
    std::string bytes;
    for (int b = 0; b <= 0xFF; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

/// Bytes 0x20 to 0x7E with the TAB and LF: what the document keeps of every single byte value (the
/// bytes from 0x80 are no UTF-8 on their own).
std::string EveryByteReadBack() {
    std::string text = "\t\n";
    for (int b = 0x20; b <= 0x7E; ++b)
        text += static_cast<char>(b);
    return text;
}

/// Every code point U+0000 to U+00FF as UTF-8 (Windows-1252 text decoded gives these too);
/// without the controls but TAB and LF when `withoutControls`.
std::string EveryLatin1Character(bool withoutControls) {
    std::string text;
    for (unsigned c = 0; c <= 0xFF; ++c) {
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        if (withoutControls && control && c != '\t' && c != '\n')
            continue;
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class DocxText : public testing::TestWithParam<TextCase> {};

TEST_P(DocxText, ReadsBackAsTypedLessWhatXmlCannotCarry) {
    const TextCase& c = GetParam();
    Written written = Write(OneParagraph({Plain(c.typed)}));
    ASSERT_NE(written.document, nullptr);
    EXPECT_EQ(ParagraphTexts(written.document.get()), std::vector<std::string>{c.readBack});
    // Blanks at an edge or two in a row survive only with xml:space="preserve".
    for (const std::string& t : Select(written.document.get(), "//w:t[not(@xml:space)]")) {
        EXPECT_NE(t.front(), ' ') << t;
        EXPECT_NE(t.back(), ' ') << t;
        EXPECT_EQ(t.find("  "), std::string::npos) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DocxText,
    testing::Values(
        TextCase{"XmlSpecials", "<a> & \"b\" 'c' ]]> &amp;", "<a> & \"b\" 'c' ]]> &amp;"},
        TextCase{"LongRunOfSpecials", std::string(5000, '"') + std::string(3000, '&') + "fin",
                 std::string(5000, '"') + std::string(3000, '&') + "fin"},
        TextCase{"EveryByteValue", EveryByte(), EveryByteReadBack()},
        TextCase{"EveryLatin1Character", EveryLatin1Character(false), EveryLatin1Character(true)},
        TextCase{"LeadingAndTrailingBlanks", "   dos espacios  ", "   dos espacios  "},
        TextCase{"TwoBlanksInside", "dos  espacios", "dos  espacios"},
        TextCase{"TwoBlanksWhereAControlIsDropped", "uno \x01 dos", "uno  dos"},
        TextCase{"OnlyBlanks", "     ", "     "}, TextCase{"Empty", "", ""},
        TextCase{"TabsAndLineFeeds", "\tuno\n\ndos\t\t", "\tuno\n\ndos\t\t"},
        TextCase{"CarriageReturnDropped", "uno\rdos", "unodos"},
        TextCase{"SurrogatesAndNoncharactersDropped",
                 "a\xED\xA0\x80"
                 "b\xED\xBF\xBF"
                 "c\xEF\xBF\xBE"
                 "d\xEF\xBF\xBF"
                 "e",
                 "abcde"},
        TextCase{"InvalidUtf8Dropped",
                 "a\xC0\xAF"
                 "b\xE0\x80\x80"
                 "c\xF4\x90\x80\x80"
                 "d\xC3"
                 "e\xE2\x82",
                 "abcde"},
        TextCase{"OtherPlanesKept", "\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBD \xEF\xBF\xBD",
                 "\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBD \xEF\xBF\xBD"},
        TextCase{"AccentsAndSigns", "¿Cuál es la señal? ¡Sí! «€»", "¿Cuál es la señal? ¡Sí! «€»"},
        TextCase{"VeryLongLine", std::string(200000, 'x') + "<&>",
                 std::string(200000, 'x') + "<&>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocxBytes, KeepsEveryParagraphInOrderWithManyRuns) {
    Document document;
    document.paragraphs.clear();
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        Paragraph p{i % 7, (i % 3) * 200, {}};
        const std::string text = std::to_string(i) + ". ";
        p.runs.push_back(TextRun{text, CharacterFormat{"Arial", 24, i % 2 == 0}});
        p.runs.push_back(TextRun{"texto", CharacterFormat{"Arial", 20, false}});
        expected.push_back(text + "texto");
        document.paragraphs.push_back(p);
    }
    Written written = Write(document);
    EXPECT_EQ(ParagraphTexts(written.document.get()), expected);
    EXPECT_EQ(Select(written.document.get(), "//w:p[300]/w:pPr/w:spacing/@w:after"),
              std::vector<std::string>{std::to_string(299 % 7)});
}

namespace {} // namespace

TEST(WriteDocx, WritesTheBytesAndReplacesAnOldFileLeavingNothingBeside) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path target = folder.path() / "examen.docx";
    { std::ofstream(target) << "old contents"; }
    // Enough paragraphs that document.xml streams into the file in many pieces.
    Document document;
    for (int i = 0; i < 3000; ++i)
        document.paragraphs.push_back(
            Paragraph{i % 200, 0, {Plain("Pregunta " + std::to_string(i))}});
    ASSERT_TRUE(WriteDocx(document, target).replaced);
    EXPECT_TRUE(ReadFile(target) == DocxBytes(document).value());
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"examen.docx"});
}

TEST(WriteDocx, FailsIntoAMissingFolderOrOverAFolderAndLeavesThemAlone) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const ReplaceResult missing = WriteDocx(Document{}, folder.path() / "no" / "examen.docx");
    EXPECT_FALSE(missing.replaced);
    EXPECT_EQ(missing.problem, FileProblem::CannotCreate);
    const fs::path asFolder = folder.path() / "examen.docx";
    fs::create_directory(asFolder);
    EXPECT_FALSE(WriteDocx(Document{}, asFolder).replaced);
    EXPECT_TRUE(fs::is_directory(asFolder));
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"examen.docx"});
}

namespace {

/// A sink that takes so many bytes, then refuses.
class FullSink final : public ByteSink {
public:
    explicit FullSink(std::size_t room) : m_room(room) {}
    bool write(std::string_view bytes) override {
        if (bytes.size() > m_room)
            return false;
        m_room -= bytes.size();
        return true;
    }

private:
    std::size_t m_room;
};

Document ManyParagraphs(int count) {
    Document document;
    document.page.columnCount = 2;
    for (int i = 0; i < count; ++i) {
        CharacterFormat format;
        format.bold = i % 3 == 0;
        document.paragraphs.push_back(
            Paragraph{i % 200, i % 5 * 100, {TextRun{"Respuesta\t" + std::to_string(i), format}}});
    }
    return document;
}

} // namespace

TEST(DocxStream, GivesTheBytesOfTheWholeDocumentAParagraphAtATime) {
    const Document document = ManyParagraphs(5000);
    std::string streamed;
    StringSink sink(streamed);
    DocxStream stream(sink);
    for (const Paragraph& paragraph : document.paragraphs)
        ASSERT_TRUE(stream.addParagraph(paragraph));
    ASSERT_TRUE(stream.finish(document.page));
    EXPECT_TRUE(streamed == DocxBytes(document).value());
    EXPECT_FALSE(stream.addParagraph(Paragraph{}));
    EXPECT_FALSE(stream.finish(document.page));
}

TEST(DocxStream, FailsForGoodOnceTheSinkRefuses) {
    const Document document = ManyParagraphs(5000);
    // The bytes reach the sink in pieces of up to 64 KiB: the refusal shows by `finish` at the
    // latest, and from then on nothing is taken.
    FullSink sink(2'000);
    DocxStream stream(sink);
    for (const Paragraph& paragraph : document.paragraphs)
        if (!stream.addParagraph(paragraph))
            break;
    EXPECT_FALSE(stream.finish(document.page));
    EXPECT_FALSE(stream.addParagraph(Paragraph{}));
    FullSink alsoFull(2'000);
    EXPECT_FALSE(WriteDocx(document, alsoFull));
}

TEST(DocxBytes, KeepsWithTheNextParagraphAndBreaksThePageWhereTheModelSays) {
    Document document;
    Paragraph question{120, 0, {Plain("1. Pregunta")}, true};
    Paragraph title{160, 0, {TextRun{{}, CharacterFormat{}, true}, Plain("Examen")}};
    document.paragraphs = {question, title, Paragraph{}};
    Written written = Write(document);
    xmlDoc* doc = written.document.get();
    // keepNext stands before the spacing, where the schema puts it.
    EXPECT_EQ(Select(doc, "//w:p[1]/w:pPr/*[1]/self::w:keepNext").size(), 1u);
    EXPECT_TRUE(Select(doc, "//w:p[2]/w:pPr/w:keepNext").empty());
    EXPECT_EQ(Select(doc, "//w:p[2]/w:r[1]/w:br/@w:type"), std::vector<std::string>{"page"});
    EXPECT_EQ(Select(doc, "//w:br").size(), 1u);
    EXPECT_EQ(Select(doc, "//w:p[2]/w:r[2]/w:t"), std::vector<std::string>{"Examen"});

    // The last paragraph of a section carries its page, after the mark's format.
    PageSetup twoColumns;
    twoColumns.columnCount = 2;
    document.paragraphs[0].sectionEnd = twoColumns;
    Written sections = Write(document);
    xmlDoc* split = sections.document.get();
    EXPECT_EQ(Select(split, "//w:p[1]/w:pPr/w:sectPr/w:cols/@w:num"),
              std::vector<std::string>{"2"});
    EXPECT_EQ(Select(split, "//w:p[1]/w:pPr/*[last()]/self::w:sectPr").size(), 1u);
    EXPECT_EQ(Select(split, "/w:document/w:body/w:sectPr/w:cols/@w:num"),
              std::vector<std::string>{"1"});
}

TEST(DocxBytes, WritesATableWithBordersBeforeItsParagraphWithinATextColumn) {
    Document document;
    document.paragraphs = {Paragraph{0, 0, {Plain("Clave")}}, Paragraph{}};
    Table key;
    key.beforeParagraph = 1;
    key.columnCount = 3;
    key.borders = true;
    const auto cell = [](std::string text) {
        TableCell c;
        c.paragraphs.front().runs.push_back(Plain(std::move(text)));
        return c;
    };
    key.rows = {{cell("Pregunta"), cell("A"), cell("B")}, {cell("1"), cell("a"), TableCell{}}};
    document.tables = {key};
    Written written = Write(document);
    xmlDoc* doc = written.document.get();

    // Paragraph, table, paragraph, in the body's order.
    EXPECT_EQ(Select(doc, "/w:document/w:body/*[2]/self::w:tbl").size(), 1u);
    EXPECT_EQ(Select(doc, "//w:tbl/w:tr").size(), 2u);
    EXPECT_EQ(Select(doc, "//w:tbl/w:tr[1]/w:tc/w:p/w:r/w:t"),
              (std::vector<std::string>{"Pregunta", "A", "B"}));
    // A cell without text still ends with a paragraph.
    EXPECT_EQ(Select(doc, "//w:tbl/w:tr[2]/w:tc[3]/w:p").size(), 1u);
    EXPECT_EQ(Select(doc, "//w:tblBorders/*/@w:val"), std::vector<std::string>(6, "single"));
    const std::vector<std::string> grid = Select(doc, "//w:tblGrid/w:gridCol/@w:w");
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_GT(std::stoi(grid[0]), std::stoi(grid[1])) << "the longer header gets the wider column";
    EXPECT_EQ(Select(doc, "//w:tbl/w:tr[1]/w:tc/w:tcPr/w:tcW/@w:w"), grid);

    // Sixty columns of long texts are narrowed together into one text column of two.
    Table wide;
    wide.columnCount = 60;
    wide.rows = {std::vector<TableCell>(60, cell("Versión larga"))};
    document.tables = {wide};
    document.page.columnCount = 2;
    Written narrowed = Write(document);
    int total = 0;
    for (const std::string& width : Select(narrowed.document.get(), "//w:gridCol/@w:w"))
        total += std::stoi(width);
    const PageSetup page;
    EXPECT_LE(total, (page.widthTwips - page.leftMarginTwips - page.rightMarginTwips - 708) / 2);
    EXPECT_TRUE(Select(narrowed.document.get(), "//w:tblBorders").empty());
}
