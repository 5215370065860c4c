// The floor of the exam maker: about the least a program can do to make the same exam. It lists
// a group's question files, draws the exam with the program's own random draw (a few
// microseconds), reads each drawn file, and writes the same word/document.xml bytes as
// quorvane-examen does for the bench's program folder into a valid .docx ([Content_Types].xml,
// _rels/.rels, word/document.xml, the footer that says the page, and its relationship),
// streamed through zlib's raw deflate at level 1 into the output file. Nothing else: the titles and
// formats of the bench's settings are written in here, no settings file is read, nothing is checked
// beyond what keeps it from crashing, the output is written in place. Like the exam maker, it
// flushes the file to disk before it ends: a written exam must survive a crash, and the flush is
// the disk's time, not the program's. bench/run.sh compares its document.xml with the exam maker's.
//
//   quorvane_bench_floor GROUP_FOLDER QUESTIONS SEED OUTPUT.docx

#include "bank/distinct_draw.h"
#include "bank/random_source.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t PieceBytes = 32 * 1024;

constexpr std::string_view ContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/></Types>";
constexpr std::string_view DocumentRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" "
    "Target=\"footer1.xml\"/></Relationships>";
// Every page says "Página N de M", up to the bookmark at the end; in the answers' 10 points.
constexpr std::string_view Footer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:ftr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:p>"
    "<w:pPr><w:spacing w:after=\"0\"/><w:jc w:val=\"center\"/><w:rPr><w:sz w:val=\"20\"/>"
    "<w:szCs w:val=\"20\"/></w:rPr></w:pPr><w:r><w:rPr><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/>"
    "</w:rPr><w:t xml:space=\"preserve\">Página </w:t></w:r><w:fldSimple w:instr=\"PAGE\"><w:r>"
    "<w:rPr><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr><w:t>1</w:t></w:r></w:fldSimple>"
    "<w:r><w:rPr><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr><w:t xml:space=\"preserve\">"
    " de </w:t></w:r><w:fldSimple w:instr=\"PAGEREF Fin_Examen \\h\"><w:r><w:rPr>"
    "<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr><w:t>1</w:t></w:r></w:fldSimple></w:p>"
    "</w:ftr>";
constexpr std::string_view Relationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

constexpr std::string_view DocumentStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>";
constexpr std::string_view DocumentEnd =
    "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId3\"/><w:pgSz w:w=\"11906\" "
    "w:h=\"16838\"/><w:pgMar w:top=\"1417\" w:right=\"1701\" "
    "w:bottom=\"1417\" w:left=\"1701\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
    "<w:cols w:num=\"1\" w:space=\"708\"/></w:sectPr></w:body></w:document>";
// The bench's titles: Arial 14.
constexpr std::string_view TitleFormat =
    "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/><w:sz w:val=\"28\"/>"
    "<w:szCs w:val=\"28\"/></w:rPr>";
constexpr const char* Titles[] = {"Examen de prueba de rendimiento", "Curso 2024-2025",
                                  "Nombre y apellidos:"};
// Questions in the document defaults (Times New Roman 12), answers in size 11; a question is
// kept with its answers, each answer but the last with the next. A question's text stands at a
// tab stop after its number (as wide as the test's widest, see questionStart), an answer's 18
// points after its label, which is not checked for spelling; both hang.
constexpr std::string_view AnswerFormat =
    "<w:rPr><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr>";
constexpr std::string_view LabelFormat =
    "<w:rPr><w:noProof/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr>";
constexpr std::string_view KeptAnswerParagraph =
    "<w:p><w:pPr><w:keepNext/><w:tabs><w:tab w:val=\"left\" w:pos=\"760\"/></w:tabs>"
    "<w:spacing w:after=\"60\"/><w:ind w:left=\"760\" w:hanging=\"360\"/><w:rPr>"
    "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr></w:pPr>";
constexpr std::string_view AnswerParagraph =
    "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"760\"/></w:tabs>"
    "<w:spacing w:after=\"60\"/><w:ind w:left=\"760\" w:hanging=\"360\"/><w:rPr>"
    "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr></w:pPr>";

/// The start of a question paragraph: its tab stop and hanging indent after a number of as many
/// digits as the test's largest, in twips (0.64 em a digit and 0.72 for the point and the room
/// after it, at 12 points, in whole points).
std::string questionStart(int count) {
    int digits = 1;
    for (int n = count; n >= 10; n /= 10)
        ++digits;
    const int points = static_cast<int>(std::ceil((digits * 0.64 + 0.72) * 12));
    const std::string twips = std::to_string(points * 20);
    return "<w:p><w:pPr><w:keepNext/><w:tabs><w:tab w:val=\"left\" w:pos=\"" + twips +
           "\"/></w:tabs><w:spacing w:after=\"120\"/><w:ind w:left=\"" + twips + "\" w:hanging=\"" +
           twips + "\"/></w:pPr><w:r>";
}

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "quorvane_bench_floor: %s\n", what);
    std::exit(1);
}

/// A .docx written straight into a file descriptor: local header, deflated data and data
/// descriptor per part, then the central directory.
class Docx {
public:
    explicit Docx(int fd) : m_fd(fd) {
        if (deflateInit2(&m_stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            die("deflateInit2");
        m_out.reserve(2 * PieceBytes);
    }

    void begin(std::string_view name) {
        m_name = name;
        m_offset = m_written + m_out.size();
        m_crc = 0;
        m_size = 0;
        m_compressedStart = m_written + m_out.size() + 30 + name.size();
        put32(m_out, 0x04034b50);
        put16(m_out, 20);
        put16(m_out, 8);
        put16(m_out, 8);
        put16(m_out, 0);
        put16(m_out, 0x21);
        put32(m_out, 0);
        put32(m_out, 0);
        put32(m_out, 0);
        put16(m_out, static_cast<std::uint32_t>(name.size()));
        put16(m_out, 0);
        m_out += name;
        deflateReset(&m_stream);
    }

    void write(std::string_view bytes) {
        m_crc = crc32(m_crc, reinterpret_cast<const Bytef*>(bytes.data()),
                      static_cast<uInt>(bytes.size()));
        m_size += bytes.size();
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        m_stream.avail_in = static_cast<uInt>(bytes.size());
        compress(Z_NO_FLUSH);
    }

    void end() {
        m_stream.avail_in = 0;
        compress(Z_FINISH);
        const auto compressed =
            static_cast<std::uint32_t>(m_written + m_out.size() - m_compressedStart);
        put32(m_out, 0x08074b50);
        put32(m_out, static_cast<std::uint32_t>(m_crc));
        put32(m_out, compressed);
        put32(m_out, static_cast<std::uint32_t>(m_size));
        put32(m_central, 0x02014b50);
        put16(m_central, 20);
        put16(m_central, 20);
        put16(m_central, 8);
        put16(m_central, 8);
        put16(m_central, 0);
        put16(m_central, 0x21);
        put32(m_central, static_cast<std::uint32_t>(m_crc));
        put32(m_central, compressed);
        put32(m_central, static_cast<std::uint32_t>(m_size));
        put16(m_central, static_cast<std::uint32_t>(m_name.size()));
        for (int i = 0; i < 4; ++i)
            put16(m_central, 0);
        put32(m_central, 0);
        put32(m_central, static_cast<std::uint32_t>(m_offset));
        m_central += m_name;
        ++m_entries;
    }

    void finish() {
        const auto centralOffset = static_cast<std::uint32_t>(m_written + m_out.size());
        m_out += m_central;
        put32(m_out, 0x06054b50);
        put32(m_out, 0);
        put16(m_out, m_entries);
        put16(m_out, m_entries);
        put32(m_out, static_cast<std::uint32_t>(m_central.size()));
        put32(m_out, centralOffset);
        put16(m_out, 0);
        drain();
        deflateEnd(&m_stream);
    }

private:
    static void put16(std::string& out, std::uint32_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    }
    static void put32(std::string& out, std::uint32_t v) {
        put16(out, v & 0xFFFF);
        put16(out, v >> 16);
    }

    void compress(int flush) {
        for (;;) {
            const std::size_t used = m_out.size();
            m_out.resize(used + PieceBytes);
            m_stream.next_out = reinterpret_cast<Bytef*>(m_out.data() + used);
            m_stream.avail_out = PieceBytes;
            const int result = deflate(&m_stream, flush);
            m_out.resize(used + PieceBytes - m_stream.avail_out);
            if (m_out.size() >= PieceBytes)
                drain();
            if (flush == Z_FINISH ? result == Z_STREAM_END : m_stream.avail_out != 0)
                return;
        }
    }

    void drain() {
        if (::write(m_fd, m_out.data(), m_out.size()) != static_cast<ssize_t>(m_out.size()))
            die("write");
        m_written += m_out.size();
        m_out.clear();
    }

    int m_fd;
    z_stream m_stream{};
    std::string m_out;
    std::string m_central;
    std::string m_name;
    std::uint64_t m_written = 0;
    std::uint64_t m_offset = 0;
    std::uint64_t m_compressedStart = 0;
    uLong m_crc = 0;
    std::uint64_t m_size = 0;
    std::uint32_t m_entries = 0;
};

bool validUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = c < 0x80                 ? 1
                                   : c >= 0xC2 && c <= 0xDF ? 2
                                   : c >= 0xE0 && c <= 0xEF ? 3
                                   : c >= 0xF0 && c <= 0xF4 ? 4
                                                            : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

/// Appends a line as XML text: the five specials escaped, Latin-1 bytes made UTF-8.
void appendText(std::string& out, std::string_view line, bool latin1) {
    for (const char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            if (latin1 && c >= 0x80) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += ch;
            }
        }
    }
}

bool needsPreserve(std::string_view text) {
    return !text.empty() &&
           (text.front() == ' ' || text.back() == ' ' || text.find("  ") != std::string_view::npos);
}

/// A run's text element; `scratch` is reused.
void appendRunText(std::string& out, std::string& scratch, std::string_view lead,
                   std::string_view line, bool latin1) {
    scratch.assign(lead);
    appendText(scratch, line, latin1);
    out += needsPreserve(scratch) ? "<w:t xml:space=\"preserve\">" : "<w:t>";
    out += scratch;
    out += "</w:t>";
}

std::vector<std::string> listFiles(const char* folder) {
    DIR* dir = opendir(folder);
    if (dir == nullptr)
        die("opendir");
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.' && (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN))
            names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

/// The lines of a file, each ending at CR LF or CR; a line end at the very end adds no line.
void splitLines(std::string_view bytes, std::vector<std::string_view>& lines) {
    lines.clear();
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\r', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
        if (start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
}

void readFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        die("open");
    bytes.clear();
    char buffer[16384];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5)
        die("usage: quorvane_bench_floor GROUP_FOLDER QUESTIONS SEED OUTPUT.docx");
    const std::string folder = argv[1];
    const std::vector<std::string> files = listFiles(argv[1]);
    auto count = static_cast<std::int16_t>(std::atoi(argv[2]));
    EngineRandomSource random(static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    QuestionPicks picks;
    DrawQuestionPicks(random, static_cast<int>(files.size()), count, picks);

    const int fd = ::open(argv[4], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        die("cannot open the output");
    Docx docx(fd);
    docx.begin("[Content_Types].xml");
    docx.write(ContentTypes);
    docx.end();
    docx.begin("_rels/.rels");
    docx.write(Relationships);
    docx.end();

    docx.begin("word/_rels/document.xml.rels");
    docx.write(DocumentRelationships);
    docx.end();
    docx.begin("word/footer1.xml");
    docx.write(Footer);
    docx.end();

    docx.begin("word/document.xml");
    const std::string questionParagraph = questionStart(count);
    std::string xml;
    xml.reserve(PieceBytes + 16384);
    std::string scratch;
    std::string bytes;
    std::vector<std::string_view> lines;
    xml += DocumentStart;
    for (const char* title : Titles) {
        xml += "<w:p><w:pPr><w:spacing w:after=\"160\"/>";
        xml += TitleFormat;
        xml += "</w:pPr><w:r>";
        xml += TitleFormat;
        appendRunText(xml, scratch, {}, title, false);
        xml += "</w:r></w:p>";
    }
    AnswerOrder order{};
    for (int i = 0; i < count; ++i) {
        readFile(folder + "/" + files[static_cast<std::size_t>(picks[static_cast<std::size_t>(i)])],
                 bytes);
        const bool latin1 = !validUtf8(bytes);
        splitLines(bytes, lines);
        const std::string_view question = lines.size() >= 3 ? lines[2] : std::string_view();
        const int stored = static_cast<int>(
            std::min<std::size_t>(lines.size() > 3 ? lines.size() - 3 : 0, order.size()));
        xml += questionParagraph;
        xml += "<w:t>";
        xml += std::to_string(i + 1);
        xml += ".</w:t><w:tab/>";
        appendRunText(xml, scratch, {}, question, latin1);
        xml += "</w:r></w:p>";
        if (stored > 0)
            DrawAnswerOrder(random, stored - 1, order);
        for (int k = 0; k < stored; ++k) {
            xml += k + 1 < stored ? KeptAnswerParagraph : AnswerParagraph;
            xml += "<w:r>";
            xml += LabelFormat;
            xml += "<w:t>";
            xml += static_cast<char>('a' + k);
            xml += ")</w:t></w:r><w:r>";
            xml += AnswerFormat;
            xml += "<w:tab/>";
            appendRunText(xml, scratch, {},
                          lines[3 + static_cast<std::size_t>(order[static_cast<std::size_t>(k)])],
                          latin1);
            xml += "</w:r></w:p>";
        }
        xml += AnswerParagraph;
        xml += "</w:p>";
        if (xml.size() >= PieceBytes) {
            docx.write(xml);
            xml.clear();
        }
    }
    // The paragraph of the insertion point, with the bookmark the footer counts the pages up to.
    xml += AnswerParagraph;
    xml += "<w:bookmarkStart w:id=\"0\" w:name=\"Fin_Examen\"/><w:bookmarkEnd w:id=\"0\"/></w:p>";
    xml += DocumentEnd;
    docx.write(xml);
    docx.end();
    docx.finish();
    if (::fsync(fd) != 0 || ::close(fd) != 0)
        die("fsync or close");
    return 0;
}
