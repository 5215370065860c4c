#include "exam_record.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <fstream>
#include <random>
#include <set>
#include <utility>

using nlohmann::json;
// Written in the order the fields are documented in.
using Written = nlohmann::ordered_json;

namespace {

constexpr std::uintmax_t MaxRecordBytes = 128u << 20;
// Paper between a postcard and a poster; anything else is a broken record.
constexpr double SmallestPaper = 50;
constexpr double LargestPaper = 2000;

Written square(const SheetSquare& s) {
    return {{"x", s.x}, {"y", s.y}, {"lado", s.side}};
}

Written box(const SheetBox& b) {
    return {{"x", b.x}, {"y", b.y}, {"ancho", b.width}, {"alto", b.height}};
}

Written optionalText(const std::optional<std::string>& text) {
    return text ? Written(*text) : Written(nullptr);
}

Written pageJson(const SheetPage& page) {
    Written marks = Written::array();
    for (const SheetSquare& m : page.marks)
        marks.push_back(square(m));
    Written written = Written::array();
    for (const SheetBox& b : page.digitBoxes)
        written.push_back(box(b));
    Written digits = Written::array();
    for (const DigitCircle& c : page.digits)
        digits.push_back(
            {{"cifra", c.digit}, {"valor", c.value}, {"x", c.x}, {"y", c.y}, {"radio", c.radius}});
    Written rows = Written::array();
    for (const QuestionRow& r : page.rows)
        rows.push_back(
            {{"pregunta", r.question}, {"x", r.left}, {"y", r.y}, {"anular", square(r.voidBox)}});
    Written circles = Written::array();
    for (const AnswerCircle& c : page.circles)
        circles.push_back({{"pregunta", c.question},
                           {"letra", std::string(1, c.letter)},
                           {"x", c.x},
                           {"y", c.y},
                           {"radio", c.radius}});
    return {{"version", page.version},
            {"pagina", page.page},
            {"paginas_hoja", page.pageCount},
            {"alumno", optionalText(page.student)},
            {"nombre_alumno", optionalText(page.studentName)},
            {"marcas", std::move(marks)},
            {"qr", square(page.code)},
            {"nombre", box(page.nameBox)},
            {"cifras_escritas", std::move(written)},
            {"numero", std::move(digits)},
            {"filas", std::move(rows)},
            {"casillas", std::move(circles)}};
}

/// Reads a JSON value into the record's types, remembering the first fault with the path of
/// the field where it lies. After a fault every read gives a default value and changes nothing.
class RecordParser {
public:
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

    void fail(const std::string& path, const std::string& reason) {
        if (m_error.empty())
            m_error = path + ": " + reason;
    }

    const json* field(const json& object, const std::string& path, const char* name) {
        if (failed())
            return nullptr;
        const auto found = object.find(name);
        if (found == object.end()) {
            fail(path, std::string("falta el campo \"") + name + "\"");
            return nullptr;
        }
        return &*found;
    }

    const json* object(const json& parent, const std::string& path, const char* name) {
        const json* value = field(parent, path, name);
        if (value && !value->is_object()) {
            fail(join(path, name), "debe ser un objeto");
            return nullptr;
        }
        return value;
    }

    const json* array(const json& parent, const std::string& path, const char* name) {
        const json* value = field(parent, path, name);
        if (value && !value->is_array()) {
            fail(join(path, name), "debe ser una lista");
            return nullptr;
        }
        return value;
    }

    long long integer(const json& parent, const std::string& path, const char* name, long long low,
                      long long high) {
        const json* value = field(parent, path, name);
        if (!value)
            return low;
        const std::string where = join(path, name);
        if (!value->is_number_integer()) {
            fail(where, "debe ser un número entero");
            return low;
        }
        const long long n =
            value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(high)
                ? high + 1
                : value->get<long long>();
        if (n < low || n > high) {
            fail(where, "debe estar entre " + std::to_string(low) + " y " + std::to_string(high));
            return low;
        }
        return n;
    }

    double number(const json& parent, const std::string& path, const char* name, double low,
                  double high) {
        const json* value = field(parent, path, name);
        if (!value)
            return low;
        const std::string where = join(path, name);
        if (!value->is_number()) {
            fail(where, "debe ser un número");
            return low;
        }
        const double n = value->get<double>();
        if (!(n >= low && n <= high)) {
            fail(where, "debe estar entre " + shortNumber(low) + " y " + shortNumber(high));
            return low;
        }
        return n;
    }

    std::string text(const json& parent, const std::string& path, const char* name) {
        const json* value = field(parent, path, name);
        if (!value)
            return {};
        if (!value->is_string()) {
            fail(join(path, name), "debe ser un texto");
            return {};
        }
        return value->get<std::string>();
    }

    std::optional<std::string> optionalText(const json& parent, const std::string& path,
                                            const char* name) {
        const json* value = field(parent, path, name);
        if (!value || value->is_null())
            return std::nullopt;
        if (!value->is_string() || value->get_ref<const std::string&>().empty()) {
            fail(join(path, name), "debe ser un texto no vacío o null");
            return std::nullopt;
        }
        return value->get<std::string>();
    }

    static std::string join(const std::string& path, const char* name) {
        return path.empty() ? std::string(name) : path + "." + name;
    }

    static std::string item(const std::string& path, std::size_t index) {
        return path + "[" + std::to_string(index) + "]";
    }

    static std::string shortNumber(double n) {
        std::string s = std::to_string(n);
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    }

private:
    std::string m_error;
};

class RecordReader {
public:
    ExamRecordReading read(const json& root) {
        ExamRecordReading result;
        if (!root.is_object()) {
            result.error = "el registro debe ser un objeto JSON";
            return result;
        }
        ExamRecord record;
        readHeader(root, record);
        readVersions(root, record);
        readPages(root, record);
        if (p.failed()) {
            result.error = p.error();
            return result;
        }
        result.record = std::move(record);
        return result;
    }

private:
    RecordParser p;

    void readHeader(const json& root, ExamRecord& record) {
        const json* format = p.field(root, "", "formato");
        if (format &&
            (!format->is_number_integer() || format->get<long long>() != ExamRecordFormat))
            p.fail("formato", "este programa lee registros de formato " +
                                  std::to_string(ExamRecordFormat) + " y este es de otro");
        record.exam = p.text(root, "", "examen");
        if (!p.failed() && !IsExamId(record.exam))
            p.fail("examen",
                   "debe ser un identificador de 8 a 64 cifras hexadecimales en minúscula");
        if (root.contains("titulo"))
            record.title = p.text(root, "", "titulo");
        const json* paper = p.array(root, "", "papel_mm");
        if (paper && paper->size() != 2)
            p.fail("papel_mm", "debe tener dos medidas, ancho y alto");
        if (paper && !p.failed()) {
            record.paper.width = sizeOf((*paper)[0], "papel_mm[0]");
            record.paper.height = sizeOf((*paper)[1], "papel_mm[1]");
        }
    }

    double sizeOf(const json& value, const std::string& path) {
        if (!value.is_number() || !(value.get<double>() >= SmallestPaper) ||
            !(value.get<double>() <= LargestPaper)) {
            p.fail(path, "debe ser una medida en milímetros entre 50 y 2000");
            return SmallestPaper;
        }
        return value.get<double>();
    }

    void readVersions(const json& root, ExamRecord& record) {
        const json* versions = p.array(root, "", "versiones");
        if (!versions)
            return;
        if (versions->empty())
            p.fail("versiones", "no hay ninguna versión");
        std::set<std::string> letters;
        for (std::size_t v = 0; v < versions->size() && !p.failed(); ++v) {
            const std::string path = RecordParser::item("versiones", v);
            const json& item = (*versions)[v];
            if (!item.is_object()) {
                p.fail(path, "debe ser un objeto");
                return;
            }
            RecordVersion version;
            version.letter = p.text(item, path, "letra");
            if (!p.failed() &&
                (version.letter.size() != 1 || version.letter[0] < 'A' || version.letter[0] > 'Z'))
                p.fail(path + ".letra", "debe ser una letra de la A a la Z");
            if (!p.failed() && !letters.insert(version.letter).second)
                p.fail(path + ".letra", "la versión " + version.letter + " ya está en el registro");
            const json* questions = p.array(item, path, "preguntas");
            for (std::size_t q = 0; questions && q < questions->size() && !p.failed(); ++q)
                version.questions.push_back(
                    readQuestion((*questions)[q], RecordParser::item(path + ".preguntas", q), q));
            record.versions.push_back(std::move(version));
        }
    }

    RecordQuestion readQuestion(const json& item, const std::string& path, std::size_t index) {
        RecordQuestion question;
        if (!item.is_object()) {
            p.fail(path, "debe ser un objeto");
            return question;
        }
        question.number = static_cast<int>(p.integer(item, path, "numero", 1, 1'000'000));
        if (!p.failed() && question.number != static_cast<int>(index) + 1)
            p.fail(path + ".numero", "las preguntas deben ir numeradas desde 1 y en orden");
        question.file = p.text(item, path, "fichero");
        question.letters = p.text(item, path, "letras");
        if (!p.failed()) {
            bool inOrder = question.letters.size() <= std::size_t(MaxSheetAnswers);
            for (std::size_t k = 0; inOrder && k < question.letters.size(); ++k)
                inOrder = question.letters[k] == AnswerLetter(static_cast<int>(k));
            if (!inOrder)
                p.fail(path + ".letras", "deben ser las letras de la a en adelante, 26 como mucho");
        }
        const std::optional<std::string> right = p.optionalText(item, path, "correcta");
        if (right && !p.failed()) {
            if (right->size() != 1 || question.letters.find((*right)[0]) == std::string::npos)
                p.fail(path + ".correcta", "debe ser una de las letras de la pregunta, o null");
            else
                question.right = (*right)[0];
        }
        return question;
    }

    void readPages(const json& root, ExamRecord& record) {
        const json* pages = p.array(root, "", "paginas");
        if (!pages || p.failed())
            return;
        for (std::size_t i = 0; i < pages->size() && !p.failed(); ++i) {
            SheetPage page = readPage((*pages)[i], RecordParser::item("paginas", i), record);
            if (!p.failed())
                record.pages.push_back(std::move(page));
        }
    }

    SheetPage readPage(const json& item, const std::string& path, const ExamRecord& record) {
        SheetPage page;
        if (!item.is_object()) {
            p.fail(path, "debe ser un objeto");
            return page;
        }
        page.version = p.text(item, path, "version");
        const RecordVersion* version = p.failed() ? nullptr : record.version(page.version);
        if (!p.failed() && !version)
            p.fail(path + ".version", "el registro no tiene la versión \"" + page.version + "\"");
        page.pageCount = static_cast<int>(p.integer(item, path, "paginas_hoja", 1, 1000));
        page.page = static_cast<int>(p.integer(item, path, "pagina", 1, page.pageCount));
        page.student = p.optionalText(item, path, "alumno");
        page.studentName = p.optionalText(item, path, "nombre_alumno");

        const PaperSize& paper = record.paper;
        const json* marks = p.array(item, path, "marcas");
        if (marks && marks->size() != 4)
            p.fail(path + ".marcas", "debe haber cuatro marcas de esquina");
        for (std::size_t k = 0; marks && k < marks->size() && !p.failed(); ++k)
            page.marks.push_back(
                readSquare((*marks)[k], RecordParser::item(path + ".marcas", k), paper));
        if (const json* code = p.object(item, path, "qr"))
            page.code = readSquare(*code, path + ".qr", paper);
        if (const json* name = p.object(item, path, "nombre"))
            page.nameBox = readBox(*name, path + ".nombre", paper);
        const json* written = p.array(item, path, "cifras_escritas");
        for (std::size_t k = 0; written && k < written->size() && !p.failed(); ++k)
            page.digitBoxes.push_back(
                readBox((*written)[k], RecordParser::item(path + ".cifras_escritas", k), paper));
        readDigits(item, path, paper, page);
        if (version)
            readRows(item, path, paper, *version, page);
        if (version)
            readCircles(item, path, paper, *version, page);
        return page;
    }

    void readDigits(const json& item, const std::string& path, const PaperSize& paper,
                    SheetPage& page) {
        const json* digits = p.array(item, path, "numero");
        std::set<std::pair<int, int>> seen;
        for (std::size_t k = 0; digits && k < digits->size() && !p.failed(); ++k) {
            const std::string at = RecordParser::item(path + ".numero", k);
            const json& d = (*digits)[k];
            if (!d.is_object()) {
                p.fail(at, "debe ser un objeto");
                return;
            }
            DigitCircle circle;
            circle.digit = static_cast<int>(p.integer(d, at, "cifra", 1, MaxStudentDigits));
            circle.value = static_cast<int>(p.integer(d, at, "valor", 0, 9));
            readCentre(d, at, paper, circle.x, circle.y, circle.radius, "radio");
            if (!p.failed() && !seen.insert({circle.digit, circle.value}).second)
                p.fail(at, "la cifra " + std::to_string(circle.digit) + " ya tiene el valor " +
                               std::to_string(circle.value) + " en esta página");
            page.digits.push_back(circle);
        }
    }

    void readRows(const json& item, const std::string& path, const PaperSize& paper,
                  const RecordVersion& version, SheetPage& page) {
        const json* rows = p.array(item, path, "filas");
        const long long questions = static_cast<long long>(version.questions.size());
        for (std::size_t k = 0; rows && k < rows->size() && !p.failed(); ++k) {
            const std::string at = RecordParser::item(path + ".filas", k);
            const json& r = (*rows)[k];
            if (!r.is_object()) {
                p.fail(at, "debe ser un objeto");
                return;
            }
            QuestionRow row;
            row.question = static_cast<int>(questionOf(r, at, questions));
            row.left = p.number(r, at, "x", 0, paper.width);
            row.y = p.number(r, at, "y", 0, paper.height);
            if (const json* voidBox = p.object(r, at, "anular"))
                row.voidBox = readSquare(*voidBox, at + ".anular", paper);
            page.rows.push_back(row);
        }
    }

    void readCircles(const json& item, const std::string& path, const PaperSize& paper,
                     const RecordVersion& version, SheetPage& page) {
        const json* circles = p.array(item, path, "casillas");
        const long long questions = static_cast<long long>(version.questions.size());
        std::set<std::pair<int, char>> seen;
        for (std::size_t k = 0; circles && k < circles->size() && !p.failed(); ++k) {
            const std::string at = RecordParser::item(path + ".casillas", k);
            const json& c = (*circles)[k];
            if (!c.is_object()) {
                p.fail(at, "debe ser un objeto");
                return;
            }
            AnswerCircle circle;
            circle.question = static_cast<int>(questionOf(c, at, questions));
            const std::string letter = p.text(c, at, "letra");
            if (!p.failed()) {
                const std::string& letters = version.questions[circle.question - 1].letters;
                if (letter.size() != 1 || letters.find(letter[0]) == std::string::npos)
                    p.fail(at + ".letra", "\"" + letter + "\" no es una respuesta de la pregunta " +
                                              std::to_string(circle.question));
                else
                    circle.letter = letter[0];
            }
            readCentre(c, at, paper, circle.x, circle.y, circle.radius, "radio");
            if (!p.failed() && !seen.insert({circle.question, circle.letter}).second)
                p.fail(at, "la respuesta " + std::string(1, circle.letter) + " de la pregunta " +
                               std::to_string(circle.question) + " ya está en esta página");
            page.circles.push_back(circle);
        }
    }

    long long questionOf(const json& item, const std::string& path, long long questions) {
        if (questions == 0) {
            p.fail(path + ".pregunta", "la versión no tiene preguntas");
            return 1;
        }
        return p.integer(item, path, "pregunta", 1, questions);
    }

    // A shape's centre must lie on the paper and the shape must have a size.
    void readCentre(const json& item, const std::string& path, const PaperSize& paper, double& x,
                    double& y, double& size, const char* sizeName) {
        x = p.number(item, path, "x", 0, paper.width);
        y = p.number(item, path, "y", 0, paper.height);
        size = p.number(item, path, sizeName, 0, std::min(paper.width, paper.height));
        if (!p.failed() && size <= 0)
            p.fail(RecordParser::join(path, sizeName), "debe ser mayor que 0");
    }

    SheetSquare readSquare(const json& item, const std::string& path, const PaperSize& paper) {
        SheetSquare s;
        if (!item.is_object()) {
            p.fail(path, "debe ser un objeto");
            return s;
        }
        readCentre(item, path, paper, s.x, s.y, s.side, "lado");
        return s;
    }

    SheetBox readBox(const json& item, const std::string& path, const PaperSize& paper) {
        SheetBox b;
        if (!item.is_object()) {
            p.fail(path, "debe ser un objeto");
            return b;
        }
        readCentre(item, path, paper, b.x, b.y, b.width, "ancho");
        b.height = p.number(item, path, "alto", 0, paper.height);
        if (!p.failed() && b.height <= 0)
            p.fail(path + ".alto", "debe ser mayor que 0");
        return b;
    }
};

} // namespace

const RecordVersion* ExamRecord::version(std::string_view letter) const {
    for (const RecordVersion& v : versions)
        if (v.letter == letter)
            return &v;
    return nullptr;
}

std::string WriteExamRecord(const ExamRecord& record) {
    Written versions = Written::array();
    for (const RecordVersion& version : record.versions) {
        Written questions = Written::array();
        for (const RecordQuestion& q : version.questions)
            questions.push_back(
                {{"numero", q.number},
                 {"fichero", q.file},
                 {"letras", q.letters},
                 {"correcta", q.right ? Written(std::string(1, *q.right)) : Written(nullptr)}});
        versions.push_back({{"letra", version.letter}, {"preguntas", std::move(questions)}});
    }
    Written pages = Written::array();
    for (const SheetPage& page : record.pages)
        pages.push_back(pageJson(page));
    Written root = {
        {"formato", record.format},         {"examen", record.exam},
        {"titulo", record.title},           {"papel_mm", {record.paper.width, record.paper.height}},
        {"versiones", std::move(versions)}, {"paginas", std::move(pages)}};
    // Texts that are not UTF-8 (a file name from an old disk) are kept with U+FFFD rather than
    // making the whole record fail.
    return root.dump(2, ' ', false, Written::error_handler_t::replace) + "\n";
}

ExamRecordReading ReadExamRecord(std::string_view text) {
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded())
        return {std::nullopt, "el registro no es JSON válido"};
    return RecordReader().read(root);
}

ExamRecordReading ReadExamRecordFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return {std::nullopt, "no se puede leer el registro del examen"};
    if (size > MaxRecordBytes)
        return {std::nullopt, "el registro del examen es demasiado grande (más de 128 MiB)"};
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return {std::nullopt, "no se puede leer el registro del examen"};
    return ReadExamRecord(bytes);
}

std::string NewExamId() {
    std::random_device device;
    static constexpr char Hex[] = "0123456789abcdef";
    std::string id;
    for (int k = 0; k < 2; ++k) {
        const std::uint32_t word = device();
        for (int shift = 28; shift >= 0; shift -= 4)
            id.push_back(Hex[(word >> shift) & 0xF]);
    }
    return id;
}

bool IsExamId(std::string_view id) {
    if (id.size() < 8 || id.size() > 64)
        return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}
