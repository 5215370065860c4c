#include "docx_writer.h"

#include "text/safe_file.h"
#include "text/utf8_check.h"
#include "zip_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

namespace wordprocessor {

namespace {

constexpr std::string_view XmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
constexpr std::string_view WordNamespace =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

constexpr std::string_view ContentTypesStart =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "<Override PartName=\"/word/settings.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
    "<Override PartName=\"/docProps/app.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>";
constexpr std::string_view FooterContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";
constexpr std::string_view RelationshipsNamespace =
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

constexpr std::string_view PackageRelationshipsStart =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "extended-properties\" "
    "Target=\"docProps/app.xml\"/>";
constexpr std::string_view CoreRelationship =
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
    "core-properties\" "
    "Target=\"docProps/core.xml\"/>";
constexpr std::string_view CoreContentType =
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";

constexpr std::string_view DocumentRelationshipsStart =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
    "Target=\"settings.xml\"/>";
constexpr std::string_view FooterRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
// The relationships of the footers follow those of the styles and the settings.
constexpr std::size_t FirstFooterRelationship = 3;

// The new document's defaults: Times New Roman 12 pt, single line spacing, no space after,
// Spanish for the spelling checker.
constexpr std::string_view StylesBody =
    "<w:docDefaults>"
    "<w:rPrDefault><w:rPr>"
    "<w:rFonts w:ascii=\"Times New Roman\" w:eastAsia=\"Times New Roman\" "
    "w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/>"
    "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>"
    "<w:lang w:val=\"es-ES\" w:eastAsia=\"es-ES\" w:bidi=\"ar-SA\"/>"
    "</w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr>"
    "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
    "</w:pPr></w:pPrDefault>"
    "</w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
    "<w:name w:val=\"Normal\"/><w:qFormat/>"
    "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>"
    "<w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" "
    "w:cs=\"Times New Roman\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr>"
    "</w:style>"
    "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
    "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/>"
    "<w:unhideWhenUsed/>"
    "</w:style>";

// Default tab stops every 1.25 cm, as a new document has them; the compatibility mode of the
// current Word, so that Word does not open the document in compatibility mode.
constexpr std::string_view SettingsBody =
    "<w:defaultTabStop w:val=\"708\"/>"
    "<w:characterSpacingControl w:val=\"doNotCompress\"/>"
    "<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
    "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>";

constexpr std::string_view ApplicationProperties =
    "<Properties "
    "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
    "<Application>Quorvane</Application>"
    "</Properties>";

// Column spacing of a new document, 1.25 cm.
constexpr int ColumnSpaceTwips = 708;
// Header distance of a new document, 1.25 cm; unused without a header.
constexpr int HeaderFooterTwips = 708;
// Word's largest page length, 22 inches, bounds every length written.
constexpr int MaxTwips = 31680;

int clamped(int value, int low, int high) {
    return std::clamp(value, low, high);
}

void appendNumber(std::string& out, int value) {
    std::array<char, 16> digits{};
    // Sixteen digits hold any int, so the conversion never runs out of room.
    const std::to_chars_result result =
        std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

/// Whether a code point is written as a character: not a control (C0, DEL, C1; TAB and LF
/// are written as elements), and one that XML 1.0 can carry (not U+FFFE or U+FFFF; surrogates
/// never reach here). XML 1.0 would take DEL and the C1 controls, but they print nothing and
/// not every word processor takes them.
bool keptAsCharacter(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

// Bytes that go through unchanged: printable ASCII but the five XML specials.
constexpr std::array<bool, 256> PlainBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c)
        plain[static_cast<std::size_t>(c)] = true;
    for (char c : {'&', '<', '>', '"', '\''})
        plain[static_cast<unsigned char>(c)] = false;
    return plain;
}();

/// Appends `text` to `out` escaped as `XmlWriter::escaped` escapes it; whether anything was
/// dropped.
bool appendEscaped(std::string& out, std::string_view text);

/// The run properties of a format, without what the document defaults already give (the
/// font and size of `CharacterFormat{}`, not bold); empty when nothing is left. Leaving them
/// out keeps the usual exam's XML a third smaller, and so faster to write and to compress.
std::string runProperties(const CharacterFormat& format) {
    static const CharacterFormat defaults;
    std::string out;
    std::string font;
    appendEscaped(font, format.fontName);
    if (!font.empty() && format.fontName != defaults.fontName) {
        out += "<w:rFonts w:ascii=\"";
        out += font;
        out += "\" w:hAnsi=\"";
        out += font;
        out += "\" w:cs=\"";
        out += font;
        out += "\"/>";
    }
    if (format.bold)
        out += "<w:b/><w:bCs/>";
    if (format.noProof)
        out += "<w:noProof/>";
    // Word takes sizes of 1 to 1638 points.
    const int halfPoints = clamped(format.halfPoints, 2, 3276);
    if (halfPoints != defaults.halfPoints) {
        out += "<w:sz w:val=\"";
        appendNumber(out, halfPoints);
        out += "\"/><w:szCs w:val=\"";
        appendNumber(out, halfPoints);
        out += "\"/>";
    }
    std::string language;
    appendEscaped(language, format.language);
    if (!language.empty() && format.language != defaults.language) {
        out += "<w:lang w:val=\"";
        out += language;
        out += "\"/>";
    }
    if (out.empty())
        return out;
    return "<w:rPr>" + out + "</w:rPr>";
}

/// The <w:rPr> of the format used last, kept: paragraph after paragraph uses the same few.
class RunPropertiesCache {
public:
    const std::string& of(const CharacterFormat& format) {
        if (!m_valid || !(format == m_format)) {
            m_format = format;
            m_xml = runProperties(format);
            m_valid = true;
        }
        return m_xml;
    }

private:
    CharacterFormat m_format;
    std::string m_xml;
    bool m_valid = false;
};

/// Whether a text's blanks need xml:space="preserve" to survive: one at its start or end, or
/// two in a row (a reader may collapse them otherwise).
bool needsPreserve(std::string_view text) {
    return !text.empty() &&
           (text.front() == ' ' || text.back() == ' ' || text.find("  ") != std::string_view::npos);
}

/// Writes a paragraph's XML at a pointer into room made for it beforehand, so that the many
/// short pieces are copies of a few bytes each instead of calls that check the room again.
class XmlWriter {
public:
    explicit XmlWriter(std::string& out) : m_out(out), m_used(out.size()) {}
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;
    /// Gives the string the bytes written, and no more.
    ~XmlWriter() { m_out.resize(m_used); }

    /// Makes room for `bytes` more.
    void reserve(std::size_t bytes) {
        // Room is made a kilobyte or more at a time: a paragraph seldom needs more than one
        // step. The string's own capacity grows by doubling.
        if (m_used + bytes > m_out.size())
            m_out.resize(m_used + std::max<std::size_t>(bytes, 1024));
    }

    template <std::size_t N> void literal(const char (&text)[N]) {
        std::memcpy(at(), text, N - 1);
        m_used += N - 1;
    }
    void text(std::string_view text) {
        std::memcpy(at(), text.data(), text.size());
        m_used += text.size();
    }
    void number(int value) {
        // Room for any int was made with the piece it belongs to.
        const std::to_chars_result result = std::to_chars(at(), at() + 16, value);
        m_used = std::size_t(result.ptr - m_out.data());
    }
    /// Appends text as XML character data or attribute value: the five special characters as
    /// references; every control character (TAB, LF and CR included: a run writes TAB and LF
    /// as elements of their own, and an attribute would normalise them to blanks), every
    /// character that XML 1.0 cannot carry and every invalid UTF-8 byte dropped (see
    /// `keptAsCharacter`). Whether anything was dropped.
    bool escaped(std::string_view text);

    std::size_t size() const { return m_used; }
    std::string_view since(std::size_t start) const {
        return std::string_view(m_out.data() + start, m_used - start);
    }
    void cut(std::size_t size) { m_used = size; }
    /// Replaces `length` bytes at `start` by `with`, moving what follows.
    void replace(std::size_t start, std::size_t length, std::string_view with) {
        reserve(with.size());
        char* const from = m_out.data() + start;
        std::memmove(from + with.size(), from + length, m_used - start - length);
        std::memcpy(from, with.data(), with.size());
        m_used = m_used - length + with.size();
    }

private:
    char* at() { return m_out.data() + m_used; }

    std::string& m_out;
    std::size_t m_used;
};

bool XmlWriter::escaped(std::string_view text) {
    // Room for every byte kept as it is; a reference makes more as it comes.
    reserve(text.size());
    bool dropped = false;
    const char* const end = text.data() + text.size();
    const char* from = text.data();
    char* to = at();
    while (from != end) {
        // Plain ASCII, most of any text, is copied a stretch at a time.
        const char* plainEnd = from;
        while (plainEnd != end && PlainBytes[static_cast<unsigned char>(*plainEnd)])
            ++plainEnd;
        std::memcpy(to, from, std::size_t(plainEnd - from));
        to += plainEnd - from;
        from = plainEnd;
        if (from == end)
            break;
        const Utf8Sequence d = DecodeUtf8Sequence(std::string_view(from, std::size_t(end - from)));
        if (d.length == 0) {
            dropped = true;
            ++from;
            continue;
        }
        std::string_view kept(from, d.length);
        switch (d.codePoint) {
        case '&':
            kept = "&amp;";
            break;
        case '<':
            kept = "&lt;";
            break;
        case '>':
            kept = "&gt;";
            break;
        case '"':
            kept = "&quot;";
            break;
        case '\'':
            kept = "&apos;";
            break;
        default:
            if (!keptAsCharacter(d.codePoint)) {
                dropped = true;
                from += d.length;
                continue;
            }
        }
        if (kept.size() > d.length) {
            m_used = std::size_t(to - m_out.data());
            reserve(std::size_t(end - from) + kept.size());
            to = at();
        }
        std::memcpy(to, kept.data(), kept.size());
        to += kept.size();
        from += d.length;
    }
    m_used = std::size_t(to - m_out.data());
    return dropped;
}

bool appendEscaped(std::string& out, std::string_view text) {
    XmlWriter writer(out);
    return writer.escaped(text);
}

constexpr std::string_view PreservingTextStart = "<w:t xml:space=\"preserve\">";
constexpr std::string_view TextStart = "<w:t>";

/// A piece of a run's text, escaped, in a <w:t> element; nothing when XML can carry none of it.
void writeTextElement(XmlWriter& out, std::string_view piece) {
    out.reserve(PreservingTextStart.size() + 8);
    // Escaping keeps every blank, so the text as given says whether its blanks need preserving,
    // unless something was dropped next to one.
    const bool preserve = needsPreserve(piece);
    const std::size_t element = out.size();
    out.text(preserve ? PreservingTextStart : TextStart);
    const std::size_t textStart = out.size();
    const bool dropped = out.escaped(piece);
    if (out.size() == textStart) {
        out.cut(element);
        return;
    }
    if (dropped) {
        const bool needed = needsPreserve(out.since(textStart));
        if (needed && !preserve)
            out.replace(element, TextStart.size(), PreservingTextStart);
        else if (!needed && preserve)
            out.replace(element, PreservingTextStart.size(), TextStart);
    }
    out.reserve(8);
    out.literal("</w:t>");
}

/// A run's text: the text between TABs and LFs in <w:t> elements, each TAB a <w:tab/>, each LF
/// a <w:br/>. A CR, which a run never should hold, is dropped.
void writeRunContent(XmlWriter& out, std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        // The next TAB or LF, looked for a word at a time.
        const std::size_t rest = text.size() - start;
        const void* tab = std::memchr(text.data() + start, '\t', rest);
        const void* lineFeed = std::memchr(text.data() + start, '\n', rest);
        std::size_t end = text.size();
        if (tab != nullptr)
            end = std::size_t(static_cast<const char*>(tab) - text.data());
        if (lineFeed != nullptr)
            end = std::min(end, std::size_t(static_cast<const char*>(lineFeed) - text.data()));
        if (end > start)
            writeTextElement(out, text.substr(start, end - start));
        if (end == text.size())
            break;
        out.reserve(8);
        if (text[end] == '\t')
            out.literal("<w:tab/>");
        else
            out.literal("<w:br/>");
        start = end + 1;
    }
}

std::string footerRelationship(std::size_t footer) {
    return "rId" + std::to_string(FirstFooterRelationship + footer);
}

void appendSection(std::string& out, const PageSetup& page) {
    const int width = clamped(page.widthTwips, 1440, MaxTwips);
    const int height = clamped(page.heightTwips, 1440, MaxTwips);
    out += "<w:sectPr>";
    // A section that shows the footer of the one before names it too, which reads the same.
    if (page.footer) {
        out += "<w:footerReference w:type=\"default\" r:id=\"";
        out += footerRelationship(*page.footer);
        out += "\"/>";
    }
    if (page.kind == SectionKind::OddPage)
        out += "<w:type w:val=\"oddPage\"/>";
    else if (page.kind == SectionKind::Continuous)
        out += "<w:type w:val=\"continuous\"/>";
    out += "<w:pgSz w:w=\"";
    appendNumber(out, width);
    out += "\" w:h=\"";
    appendNumber(out, height);
    out += "\"/><w:pgMar w:top=\"";
    appendNumber(out, clamped(page.topMarginTwips, 0, MaxTwips));
    out += "\" w:right=\"";
    appendNumber(out, clamped(page.rightMarginTwips, 0, MaxTwips));
    out += "\" w:bottom=\"";
    appendNumber(out, clamped(page.bottomMarginTwips, 0, MaxTwips));
    out += "\" w:left=\"";
    appendNumber(out, clamped(page.leftMarginTwips, 0, MaxTwips));
    out += "\" w:header=\"";
    appendNumber(out, HeaderFooterTwips);
    out += "\" w:footer=\"";
    appendNumber(out, clamped(page.footerDistanceTwips, 0, MaxTwips));
    out += "\" w:gutter=\"0\"/>";
    if (page.restartPageNumbers) {
        out += "<w:pgNumType w:start=\"";
        appendNumber(out, clamped(page.firstPageNumber, 0, 32767));
        out += "\"/>";
    }
    out += "<w:cols w:num=\"";
    const int columns = clamped(page.columnCount, 1, 45);
    appendNumber(out, columns);
    out += "\" w:space=\"";
    appendNumber(out, ColumnSpaceTwips);
    out += "\"";
    // A line between columns needs two columns to be seen; Word keeps the flag regardless.
    if (page.lineBetweenColumns)
        out += " w:sep=\"1\"";
    out += "/></w:sectPr>";
}

/// A field and the result it shows until it is updated, in the run's format.
void appendField(XmlWriter& xml, const Run& run, RunPropertiesCache& properties) {
    std::string code;
    appendEscaped(code, run.fieldCode);
    const std::string& runProperties = properties.of(run.format);
    xml.reserve(code.size() + runProperties.size() + 64);
    xml.literal("<w:fldSimple w:instr=\"");
    xml.text(code);
    xml.literal("\"><w:r>");
    xml.text(runProperties);
    writeRunContent(xml, run.text);
    xml.reserve(32);
    xml.literal("</w:r></w:fldSimple>");
}

void appendBookmark(XmlWriter& xml, const Run& run, int& nextBookmark) {
    std::string name;
    appendEscaped(name, run.bookmark);
    xml.reserve(name.size() + 96);
    xml.literal("<w:bookmarkStart w:id=\"");
    xml.number(nextBookmark);
    xml.literal("\" w:name=\"");
    xml.text(name);
    xml.literal("\"/><w:bookmarkEnd w:id=\"");
    xml.number(nextBookmark);
    xml.literal("\"/>");
    ++nextBookmark;
}

void appendParagraph(std::string& out, const Paragraph& paragraph,
                     const CharacterFormat& markFormat, RunPropertiesCache& properties,
                     int& nextBookmark) {
    XmlWriter xml(out);
    // The fixed parts with two numbers, before the mark's properties.
    xml.reserve(128);
    xml.literal("<w:p><w:pPr>");
    if (paragraph.keepWithNext)
        xml.literal("<w:keepNext/>");
    if (!paragraph.tabStopsTwips.empty()) {
        xml.reserve(paragraph.tabStopsTwips.size() * 40 + 32);
        xml.literal("<w:tabs>");
        for (int stop : paragraph.tabStopsTwips) {
            xml.literal("<w:tab w:val=\"left\" w:pos=\"");
            xml.number(clamped(stop, 0, MaxTwips));
            xml.literal("\"/>");
        }
        xml.literal("</w:tabs>");
        xml.reserve(128);
    }
    // Single line spacing comes from the document defaults (see StylesBody): only the space
    // after, which differs from paragraph to paragraph, is written here.
    xml.literal("<w:spacing w:after=\"");
    xml.number(clamped(paragraph.spaceAfterTwips, 0, MaxTwips));
    if (paragraph.leftIndentTwips != 0 || paragraph.firstLineIndentTwips != 0) {
        xml.literal("\"/><w:ind w:left=\"");
        xml.number(clamped(paragraph.leftIndentTwips, -MaxTwips, MaxTwips));
        if (paragraph.firstLineIndentTwips < 0) {
            xml.literal("\" w:hanging=\"");
            xml.number(clamped(-paragraph.firstLineIndentTwips, 0, MaxTwips));
        } else if (paragraph.firstLineIndentTwips > 0) {
            xml.literal("\" w:firstLine=\"");
            xml.number(clamped(paragraph.firstLineIndentTwips, 0, MaxTwips));
        }
    }
    xml.literal("\"/>");
    if (paragraph.centered)
        xml.literal("<w:jc w:val=\"center\"/>");
    // The paragraph mark takes the format of the text before it, or the one an empty
    // paragraph was ended with, so an empty paragraph is as high as its font, as in Word.
    const std::string& markProperties = properties.of(markFormat);
    xml.reserve(markProperties.size() + 16);
    xml.text(markProperties);
    // The last paragraph of a section carries that section's page.
    if (paragraph.sectionEnd) {
        std::string section;
        appendSection(section, *paragraph.sectionEnd);
        xml.reserve(section.size());
        xml.text(section);
    }
    xml.reserve(16);
    xml.literal("</w:pPr>");
    for (const Run& run : paragraph.runs) {
        if (run.pageBreak) {
            xml.reserve(40);
            xml.literal("<w:r><w:br w:type=\"page\"/></w:r>");
            continue;
        }
        if (!run.fieldCode.empty()) {
            appendField(xml, run, properties);
            continue;
        }
        if (!run.bookmark.empty()) {
            appendBookmark(xml, run, nextBookmark);
            continue;
        }
        const std::size_t before = xml.size();
        const std::string& runProperties = properties.of(run.format);
        xml.reserve(runProperties.size() + 16);
        xml.literal("<w:r>");
        xml.text(runProperties);
        const std::size_t contentStart = xml.size();
        writeRunContent(xml, run.text);
        if (xml.size() == contentStart) {
            xml.cut(before); // a run with nothing to show is left out
        } else {
            xml.reserve(8);
            xml.literal("</w:r>");
        }
    }
    xml.reserve(8);
    xml.literal("</w:p>");
}

// Cell margins of a key table, 0.1 cm each side, narrower than Word's 0.19 cm so that many
// versions still fit; and the narrowest column written.
constexpr int CellMarginTwips = 57;
constexpr int MinColumnTwips = 360;

/// The width of a text column of the page: the page less its margins, shared among its columns.
int textColumnWidth(const PageSetup& page) {
    const int columns = clamped(page.columnCount, 1, 45);
    const int text = clamped(page.widthTwips, 1440, MaxTwips) -
                     clamped(page.leftMarginTwips, 0, MaxTwips) -
                     clamped(page.rightMarginTwips, 0, MaxTwips);
    return std::max(MinColumnTwips, (text - (columns - 1) * ColumnSpaceTwips) / columns);
}

/// The widths of a table's columns: each as wide as its longest cell text would be in its
/// format (an average letter is taken as half its size wide), and at least MinColumnTwips. When
/// together they are wider than a text column, the columns first give up what they hold beyond
/// their text, and then, if still too wide, are all narrowed alike.
std::vector<int> columnWidths(const Table& table, const PageSetup& page) {
    std::vector<int> needed(std::size_t(std::max(table.columnCount, 1)), 2 * CellMarginTwips);
    for (const std::vector<TableCell>& row : table.rows) {
        for (std::size_t c = 0; c < row.size() && c < needed.size(); ++c) {
            for (const Paragraph& paragraph : row[c].paragraphs) {
                int twips = 0;
                for (const Run& run : paragraph.runs) {
                    // Letters, not bytes: UTF-8 continuation bytes add nothing. A letter is
                    // taken as half its size wide, a capital as three quarters and "M", "W",
                    // "m" and "w" as a whole size, so that a column of one wide letter (a key's
                    // "W") does not touch its borders.
                    int quarters = 0;
                    for (char ch : run.text) {
                        if ((static_cast<unsigned char>(ch) & 0xC0) == 0x80)
                            continue;
                        if (ch == 'M' || ch == 'W' || ch == 'm' || ch == 'w')
                            quarters += 4;
                        else if (ch >= 'A' && ch <= 'Z')
                            quarters += 3;
                        else
                            quarters += 2;
                    }
                    twips += quarters * clamped(run.format.halfPoints, 2, 3276) * 10 / 4;
                }
                needed[c] = std::max(needed[c], twips + 2 * CellMarginTwips + 40);
            }
        }
    }
    const auto sum = [](const std::vector<int>& widths) {
        long long total = 0;
        for (int width : widths)
            total += width;
        return total;
    };
    const int available = textColumnWidth(page);
    std::vector<int> widths = needed;
    for (int& width : widths)
        width = std::max(width, MinColumnTwips);
    if (sum(widths) <= available)
        return widths;
    widths = needed;
    const long long total = sum(widths);
    if (total > available)
        for (int& width : widths)
            width = std::max(1, int(width * (long long)available / total));
    return widths;
}

void appendTableProperties(std::string& out, const Table& table, const std::vector<int>& widths) {
    int total = 0;
    for (int width : widths)
        total += width;
    out += "<w:tbl><w:tblPr><w:tblW w:w=\"";
    appendNumber(out, total);
    out += "\" w:type=\"dxa\"/>";
    if (table.borders) {
        out += "<w:tblBorders>";
        for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
            out += "<w:";
            out += side;
            out += " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
        }
        out += "</w:tblBorders>";
    }
    out += "<w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:left w:w=\"";
    appendNumber(out, CellMarginTwips);
    out += "\" w:type=\"dxa\"/><w:right w:w=\"";
    appendNumber(out, CellMarginTwips);
    out += "\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>";
    for (int width : widths) {
        out += "<w:gridCol w:w=\"";
        appendNumber(out, width);
        out += "\"/>";
    }
    out += "</w:tblGrid>";
}

std::string wordPart(std::string_view element, std::string_view body) {
    std::string out(XmlDeclaration);
    out += '<';
    out += element;
    out += ' ';
    out += WordNamespace;
    out += '>';
    out += body;
    out += "</";
    out += element;
    out += '>';
    return out;
}

std::string plainPart(std::string_view body) {
    std::string out(XmlDeclaration);
    out += body;
    return out;
}

// The document part goes to the compressor in pieces of about this size, so that it is
// never held whole.
constexpr std::size_t DocumentPieceBytes = 32 * 1024;

} // namespace

struct DocxStream::State {
    explicit State(ByteSink& sink) : zip(sink, 1) {}

    // The fastest deflate: the parts are repetitive XML, which compresses well anyway.
    ZipWriter zip;
    std::string out; // document.xml not yet handed to the compressor
    RunPropertiesCache properties;
    CharacterFormat markFormat;
    int nextBookmark = 0;
    bool withCore = false; // docProps/core.xml written, to be named in the content types
    bool ok = true;
    bool finished = false;

    bool flush() {
        ok = ok && zip.write(out);
        out.clear();
        return ok;
    }
};

namespace {

bool saysSomething(const CoreProperties& properties) {
    return !properties.title.empty() || properties.created.has_value();
}

// "2026-12-25T12:19:52Z".
std::string utcTime(std::time_t when) {
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &when);
#else
    ::gmtime_r(&when, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string corePart(const CoreProperties& properties) {
    std::string out(XmlDeclaration);
    out += "<cp:coreProperties "
           "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    if (!properties.title.empty()) {
        out += "<dc:title>";
        appendEscaped(out, properties.title);
        out += "</dc:title>";
    }
    if (properties.created) {
        const std::string when = utcTime(*properties.created);
        for (const char* element : {"dcterms:created", "dcterms:modified"}) {
            out += '<';
            out += element;
            out += " xsi:type=\"dcterms:W3CDTF\">";
            out += when;
            out += "</";
            out += element;
            out += '>';
        }
    }
    out += "</cp:coreProperties>";
    return out;
}

} // namespace

DocxStream::DocxStream(ByteSink& sink, const CoreProperties& properties)
    : m_state(std::make_unique<State>(sink)) {
    State& s = *m_state;
    s.withCore = saysSomething(properties);
    std::string relationships(PackageRelationshipsStart);
    if (s.withCore)
        relationships += CoreRelationship;
    relationships += "</Relationships>";
    // The content types come last, once the footers are known.
    s.ok = s.zip.addEntry("_rels/.rels", plainPart(relationships)) &&
           (!s.withCore || s.zip.addEntry("docProps/core.xml", corePart(properties))) &&
           s.zip.beginEntry("word/document.xml");
    s.out.reserve(DocumentPieceBytes + 4096);
    s.out = XmlDeclaration;
    s.out += "<w:document ";
    s.out += WordNamespace;
    s.out += ' ';
    s.out += RelationshipsNamespace;
    s.out += "><w:body>";
}

DocxStream::~DocxStream() = default;

bool DocxStream::addParagraph(const Paragraph& paragraph) {
    State& s = *m_state;
    if (!s.ok || s.finished)
        return s.ok = false;
    if (paragraph.emptyMarkFormat)
        s.markFormat = *paragraph.emptyMarkFormat;
    else if (!paragraph.runs.empty())
        s.markFormat = paragraph.runs.back().format;
    appendParagraph(s.out, paragraph, s.markFormat, s.properties, s.nextBookmark);
    return s.out.size() < DocumentPieceBytes || s.flush();
}

bool DocxStream::addTable(const Table& table, const PageSetup& page) {
    State& s = *m_state;
    if (!s.ok || s.finished)
        return s.ok = false;
    const std::vector<int> widths = columnWidths(table, page);
    appendTableProperties(s.out, table, widths);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const std::vector<TableCell>& row = table.rows[r];
        // Only rows from the first on repeat, as in Word.
        bool repeated = true;
        for (std::size_t above = 0; above <= r && repeated; ++above)
            repeated = above < table.headerRows.size() && table.headerRows[above];
        s.out += repeated ? "<w:tr><w:trPr><w:tblHeader/></w:trPr>" : "<w:tr>";
        for (std::size_t c = 0; c < widths.size(); ++c) {
            s.out += "<w:tc><w:tcPr><w:tcW w:w=\"";
            appendNumber(s.out, widths[c]);
            s.out += "\" w:type=\"dxa\"/></w:tcPr>";
            // A cell ends with a paragraph, also one the model left without any.
            static const TableCell emptyCell;
            const TableCell& cell = c < row.size() ? row[c] : emptyCell;
            for (const Paragraph& paragraph : cell.paragraphs) {
                if (paragraph.emptyMarkFormat)
                    s.markFormat = *paragraph.emptyMarkFormat;
                else if (!paragraph.runs.empty())
                    s.markFormat = paragraph.runs.back().format;
                appendParagraph(s.out, paragraph, s.markFormat, s.properties, s.nextBookmark);
            }
            if (cell.paragraphs.empty())
                appendParagraph(s.out, Paragraph{}, s.markFormat, s.properties, s.nextBookmark);
            s.out += "</w:tc>";
        }
        s.out += "</w:tr>";
        if (s.out.size() >= DocumentPieceBytes && !s.flush())
            return false;
    }
    s.out += "</w:tbl>";
    return s.out.size() < DocumentPieceBytes || s.flush();
}

bool DocxStream::finish(const PageSetup& page, std::span<const Footer> footers) {
    State& s = *m_state;
    if (!s.ok || s.finished)
        return s.ok = false;
    s.finished = true;
    appendSection(s.out, page);
    s.out += "</w:body></w:document>";
    if (!s.flush() || !s.zip.endEntry())
        return s.ok = false;

    std::string contentTypes(ContentTypesStart);
    if (s.withCore)
        contentTypes += CoreContentType;
    std::string relationships(DocumentRelationshipsStart);
    for (std::size_t f = 0; f < footers.size(); ++f) {
        const std::string name = "footer" + std::to_string(f + 1) + ".xml";
        contentTypes += "<Override PartName=\"/word/";
        contentTypes += name;
        contentTypes += "\" ContentType=\"";
        contentTypes += FooterContentType;
        contentTypes += "\"/>";
        relationships += "<Relationship Id=\"";
        relationships += footerRelationship(f);
        relationships += "\" Type=\"";
        relationships += FooterRelationshipType;
        relationships += "\" Target=\"";
        relationships += name;
        relationships += "\"/>";
        // A footer's marks take the format of its own text, from the defaults on.
        std::string body;
        CharacterFormat markFormat;
        const std::vector<Paragraph>& paragraphs = footers[f].paragraphs;
        for (const Paragraph& paragraph : paragraphs) {
            if (paragraph.emptyMarkFormat)
                markFormat = *paragraph.emptyMarkFormat;
            else if (!paragraph.runs.empty())
                markFormat = paragraph.runs.back().format;
            appendParagraph(body, paragraph, markFormat, s.properties, s.nextBookmark);
        }
        if (paragraphs.empty())
            appendParagraph(body, Paragraph{}, markFormat, s.properties, s.nextBookmark);
        std::string part(XmlDeclaration);
        part += "<w:ftr ";
        part += WordNamespace;
        part += ' ';
        part += RelationshipsNamespace;
        part += '>';
        part += body;
        part += "</w:ftr>";
        if (!s.zip.addEntry("word/" + name, part))
            return s.ok = false;
    }
    contentTypes += "</Types>";
    relationships += "</Relationships>";
    return s.ok = s.zip.addEntry("word/_rels/document.xml.rels", plainPart(relationships)) &&
                  s.zip.addEntry("word/styles.xml", wordPart("w:styles", StylesBody)) &&
                  s.zip.addEntry("word/settings.xml", wordPart("w:settings", SettingsBody)) &&
                  s.zip.addEntry("docProps/app.xml", plainPart(ApplicationProperties)) &&
                  s.zip.addEntry("[Content_Types].xml", plainPart(contentTypes)) && s.zip.finish();
}

bool WriteDocx(const Document& document, ByteSink& sink, const CoreProperties& properties) {
    DocxStream stream(sink, properties);
    std::size_t table = 0;
    for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
        // Each table stands before the paragraph it names.
        for (; table < document.tables.size() && document.tables[table].beforeParagraph <= i;
             ++table)
            if (!stream.addTable(document.tables[table], document.page))
                return false;
        if (!stream.addParagraph(document.paragraphs[i]))
            return false;
    }
    return stream.finish(document.page, document.footers);
}

std::optional<std::string> DocxBytes(const Document& document, const CoreProperties& properties) {
    std::string bytes;
    StringSink sink(bytes);
    if (!WriteDocx(document, sink, properties))
        return std::nullopt;
    return bytes;
}

ReplaceResult WriteDocx(const Document& document, const std::filesystem::path& path,
                        const CoreProperties& properties) {
    ReplacementFile file(path);
    ReplacementFileSink sink(file);
    const bool made = WriteDocx(document, sink, properties);
    // A failed write has its reason in the file; commit() gives it and removes the new file.
    if (made || !file.ok())
        return file.commit();
    return ReplaceResult{false, FileProblem::ContentNotMade, {}};
}

} // namespace wordprocessor
