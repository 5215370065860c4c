#include "docx_check.h"

#include "fuzz_support.h"
#include "support/zip_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace fuzzsupport {

namespace {

using wordprocessor::CharacterFormat;
using wordprocessor::Document;
using wordprocessor::Run;

constexpr const char* WordNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

struct DocFreer {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ParserFreer {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
using XmlDocument = std::unique_ptr<xmlDoc, DocFreer>;

// Libxml2 is told to keep quiet; the context's flags say whether the part was well-formed.
void ignoreXmlError(void*, const char*, ...) {}

XmlDocument parseStrictly(const std::string& xml, const std::string& partName) {
    xmlSetGenericErrorFunc(nullptr, ignoreXmlError);
    std::unique_ptr<xmlParserCtxt, ParserFreer> context(xmlNewParserCtxt());
    FUZZ_CHECK(context != nullptr, "libxml2 parser context");
    XmlDocument doc(xmlCtxtReadMemory(context.get(), xml.data(), static_cast<int>(xml.size()),
                                      partName.c_str(), nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    FUZZ_CHECK(doc != nullptr && context->wellFormed && context->nsWellFormed,
               partName + " is not well-formed XML");
    return doc;
}

bool isWord(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && node->ns != nullptr &&
           xmlStrEqual(node->ns->href, BAD_CAST WordNamespace) &&
           xmlStrEqual(node->name, BAD_CAST name);
}

const xmlNode* child(const xmlNode* parent, const char* name) {
    for (const xmlNode* node = parent->children; node != nullptr; node = node->next)
        if (isWord(node, name))
            return node;
    return nullptr;
}

std::string wordAttribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetNsProp(node, BAD_CAST name, BAD_CAST WordNamespace);
    if (value == nullptr)
        return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

// What a text keeps in XML: valid UTF-8 characters from U+0020 on, less DEL and the C1
// controls (which print nothing) and U+FFFE and U+FFFF (which XML cannot carry).
std::string carried(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t c = 0;
        const std::size_t length = Utf8SequenceAt(text, at, c);
        if (length == 0) {
            ++at;
            continue;
        }
        if (c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && c != 0xFFFE && c != 0xFFFF)
            out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

struct ExpectedRun {
    std::string font;
    int halfPoints;
    bool bold;
};

struct ExpectedParagraph {
    std::string text;  // the runs' texts without TAB and LF
    std::string marks; // the TABs and LFs in order, as 't' and 'b'
    std::vector<ExpectedRun> runs;
};

ExpectedParagraph expectedParagraph(const wordprocessor::Paragraph& paragraph) {
    ExpectedParagraph out;
    for (const Run& run : paragraph.runs) {
        // The pieces between TABs and LFs are carried one by one: a byte sequence cut by a
        // mark is invalid on both sides.
        std::string text;
        std::string marks;
        std::size_t start = 0;
        for (std::size_t at = 0; at <= run.text.size(); ++at) {
            if (at < run.text.size() && run.text[at] != '\t' && run.text[at] != '\n')
                continue;
            text += carried(std::string_view(run.text).substr(start, at - start));
            if (at < run.text.size())
                marks += run.text[at] == '\t' ? 't' : 'b';
            start = at + 1;
        }
        if (text.empty() && marks.empty())
            continue; // a run with nothing to show is left out
        out.text += text;
        out.marks += marks;
        out.runs.push_back({carried(run.format.fontName),
                            std::clamp(run.format.halfPoints, 2, 3276), run.format.bold});
    }
    return out;
}

void collectText(const xmlNode* node, std::string& text, std::string& marks) {
    for (const xmlNode* n = node->children; n != nullptr; n = n->next) {
        if (isWord(n, "t")) {
            xmlChar* content = xmlNodeGetContent(n);
            if (content != nullptr) {
                text += reinterpret_cast<const char*>(content);
                xmlFree(content);
            }
        } else if (isWord(n, "tab")) {
            marks += 't';
        } else if (isWord(n, "br")) {
            marks += 'b';
        }
    }
}

void checkDocumentPart(const xmlDoc* xml, const Document& document) {
    const xmlNode* root = xmlDocGetRootElement(const_cast<xmlDoc*>(xml));
    FUZZ_CHECK(root != nullptr && isWord(root, "document"), "document.xml has no w:document");
    const xmlNode* body = child(root, "body");
    FUZZ_CHECK(body != nullptr, "document.xml has no w:body");
    std::size_t index = 0;
    bool section = false;
    for (const xmlNode* p = body->children; p != nullptr; p = p->next) {
        if (isWord(p, "sectPr")) {
            section = true;
            continue;
        }
        if (!isWord(p, "p"))
            continue;
        FUZZ_CHECK(index < document.paragraphs.size(), "more paragraphs than the document has");
        const ExpectedParagraph expected = expectedParagraph(document.paragraphs[index]);
        std::string text;
        std::string marks;
        std::size_t run = 0;
        for (const xmlNode* r = p->children; r != nullptr; r = r->next) {
            if (!isWord(r, "r"))
                continue;
            FUZZ_CHECK(run < expected.runs.size(), "more runs than the paragraph has");
            collectText(r, text, marks);
            const ExpectedRun& want = expected.runs[run++];
            // What the document defaults give (Times New Roman, 12 pt, not bold) may be left out.
            static const CharacterFormat defaults;
            const xmlNode* properties = child(r, "rPr");
            const xmlNode* fonts = properties == nullptr ? nullptr : child(properties, "rFonts");
            const std::string font =
                fonts == nullptr ? defaults.fontName : wordAttribute(fonts, "ascii");
            const std::string wantFont = want.font.empty() ? defaults.fontName : want.font;
            FUZZ_CHECK(font == wantFont, "a run's font name");
            const xmlNode* sz = properties == nullptr ? nullptr : child(properties, "sz");
            const std::string size =
                sz == nullptr ? std::to_string(defaults.halfPoints) : wordAttribute(sz, "val");
            FUZZ_CHECK(size == std::to_string(want.halfPoints), "a run's size");
            const bool bold = properties != nullptr && child(properties, "b") != nullptr;
            FUZZ_CHECK(bold == want.bold, "a run's bold");
        }
        FUZZ_CHECK(run == expected.runs.size(), "fewer runs than the paragraph has");
        FUZZ_CHECK(text == expected.text,
                   "a paragraph's text differs: " + Hex(text) + "instead of " + Hex(expected.text));
        FUZZ_CHECK(marks == expected.marks, "a paragraph's tabs and line breaks differ");
        ++index;
    }
    FUZZ_CHECK(index == document.paragraphs.size(), "fewer paragraphs than the document has");
    FUZZ_CHECK(section, "document.xml has no w:sectPr");
}

} // namespace

void CheckDocx(std::string_view bytes, const Document& document) {
    const ZipArchive archive = ReadZip(bytes);
    FUZZ_CHECK(archive.ok(), "the .docx is not a sound zip: " + archive.error);
    for (const char* needed :
         {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml"})
        FUZZ_CHECK(archive.find(needed) != nullptr, std::string("the .docx lacks ") + needed);
    for (const ZipEntry& entry : archive.entries) {
        const XmlDocument xml = parseStrictly(entry.data, entry.name);
        if (entry.name == "word/document.xml")
            checkDocumentPart(xml.get(), document);
    }
}

} // namespace fuzzsupport
