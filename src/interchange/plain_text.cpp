#include "interchange/plain_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

struct HtmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

bool named(const xmlNode* node, const char* name) {
    return node->name && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Elements whose text is not shown, and elements that stand apart from the text around them,
// so that "<p>uno</p><p>dos</p>" reads "uno dos" and not "unodos".
bool hidesText(const xmlNode* node) {
    return named(node, "script") || named(node, "style") || named(node, "head");
}

bool standsApart(const xmlNode* node) {
    static const char* const Blocks[] = {"br", "p",  "div", "li",    "ul",         "ol", "tr",
                                         "td", "th", "h1",  "h2",    "h3",         "h4", "h5",
                                         "h6", "hr", "pre", "table", "blockquote", "dd", "dt"};
    for (const char* name : Blocks)
        if (named(node, name))
            return true;
    return false;
}

void collectText(const xmlNode* node, std::string& out, bool& hadImage, int depth) {
    // libxml2's HTML parser keeps its trees shallow enough, but a hostile source must not be
    // able to run the stack out with deep nesting.
    if (depth > 256)
        return;
    for (const xmlNode* child = node; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            if (child->content)
                out += reinterpret_cast<const char*>(child->content);
        } else if (child->type == XML_ELEMENT_NODE) {
            if (named(child, "img")) {
                hadImage = true;
                out += ' ';
                continue;
            }
            if (hidesText(child))
                continue;
            const bool apart = standsApart(child);
            if (apart)
                out += ' ';
            collectText(child->children, out, hadImage, depth + 1);
            if (apart)
                out += ' ';
        }
    }
}

// Every run of white space one blank, ends cut. A no-break space (&nbsp;, which editors of
// learning platforms scatter about) counts as white space too.
std::string collapseWhiteSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(text[i]);
        const bool noBreakSpace = u == 0xC2 && i + 1 < text.size() && text[i + 1] == '\xA0';
        if (u <= 0x20 || u == 0x7F || noBreakSpace) {
            pendingBlank = pendingBlank || !out.empty();
            i += noBreakSpace ? 1 : 0;
            continue;
        }
        if (pendingBlank)
            out += ' ';
        pendingBlank = false;
        out += text[i];
    }
    return out;
}

} // namespace

std::vector<std::string_view> SplitSourceLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string PlainOneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::string_view line : SplitSourceLines(text)) {
        const std::string cleaned = WithoutControls(line);
        const std::string_view trimmed = TrimBlanks(cleaned);
        if (trimmed.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += trimmed;
    }
    return out;
}

std::string HtmlToPlainText(std::string_view html, bool& hadImage) {
    // The HTML parser reads a NUL as the end, and the size is an int.
    const std::string cleaned = WithoutControls(html);
    if (TrimBlanks(cleaned).empty())
        return {};
    // Without markup or entities the parser would give the text back as it is.
    if (cleaned.find_first_of("<&") == std::string::npos)
        return collapseWhiteSpace(cleaned);
    if (cleaned.size() > static_cast<std::size_t>(INT_MAX))
        return PlainOneLine(cleaned);
    // A fragment is parsed as the body of a document; the parser fetches nothing and says nothing.
    std::unique_ptr<xmlDoc, HtmlDocFree> doc(
        htmlReadMemory(cleaned.data(), static_cast<int>(cleaned.size()), nullptr, "UTF-8",
                       HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
    if (!doc)
        return PlainOneLine(cleaned);
    std::string text;
    collectText(xmlDocGetRootElement(doc.get()), text, hadImage, 0);
    return collapseWhiteSpace(text);
}

std::string MarkdownToPlainText(std::string_view markdown) {
    std::string text;
    for (std::string_view line : SplitSourceLines(markdown)) {
        line = TrimBlanks(line);
        while (!line.empty() && (line.front() == '#' || line.front() == '>'))
            line.remove_prefix(1);
        std::string kept;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '`')
                continue;
            if ((c == '*' || c == '_') && i + 1 < line.size() && line[i + 1] == c) {
                ++i;
                continue;
            }
            // [text](address) keeps its text.
            if (c == ']' && i + 1 < line.size() && line[i + 1] == '(') {
                const std::size_t close = line.find(')', i + 2);
                const std::size_t open = kept.rfind('[');
                if (close != std::string_view::npos && open != std::string::npos) {
                    kept.erase(open, 1);
                    i = close;
                    continue;
                }
            }
            kept += c;
        }
        text += kept;
        text += '\n';
    }
    return PlainOneLine(text);
}

std::string WithoutControls(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (isControl(static_cast<unsigned char>(c)))
            c = ' ';
    return out;
}

std::string WithoutControlsKeepingLineEnds(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c != '\r' && c != '\n' && isControl(static_cast<unsigned char>(c)))
            c = ' ';
    return out;
}
