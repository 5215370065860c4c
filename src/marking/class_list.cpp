#include "class_list.h"

#include "text/text_encoding.h"

#include <fstream>
#include <map>

namespace {

struct Row {
    std::vector<std::string> fields;
    int line = 0; ///< where the row begins, from 1
};

// Splits CSV text into rows of fields. A line end inside quotes is kept as a space, since a
// name spread over two lines of a cell is still one name.
std::vector<Row> splitRows(std::string_view text, char separator) {
    std::vector<Row> rows;
    Row row{{std::string()}, 1};
    int line = 1;
    bool quoted = false;
    bool fieldStarted = false; // a quote opens a field only at its start
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    row.fields.back() += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                ++line;
                row.fields.back() += ' ';
            } else {
                row.fields.back() += c;
            }
            continue;
        }
        if (c == '"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            row.fields.emplace_back();
            fieldStarted = false;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            rows.push_back(std::move(row));
            ++line;
            row = Row{{std::string()}, line};
            fieldStarted = false;
        } else {
            row.fields.back() += c;
            if (c != ' ' && c != '\t')
                fieldStarted = true;
        }
    }
    rows.push_back(std::move(row));
    return rows;
}

std::string trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

char separatorOf(std::string_view text) {
    const std::size_t end = text.find_first_of("\r\n");
    return text.substr(0, end).find(';') != std::string_view::npos ? ';' : ',';
}

bool hasDigit(std::string_view s) {
    for (char c : s)
        if (c >= '0' && c <= '9')
            return true;
    return false;
}

bool hasControl(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

std::string atLine(int line) {
    return "línea " + std::to_string(line) + ": ";
}

} // namespace

ClassListReading ReadClassList(std::string_view bytes) {
    ClassListReading reading;
    const std::string text = DecodeText(bytes);
    // The first line decides the separator; blank lines before it do not count.
    std::string_view rest = text;
    while (!rest.empty() && (rest.front() == '\r' || rest.front() == '\n'))
        rest.remove_prefix(1);
    const char separator = separatorOf(rest);

    std::map<std::string, int> lineOfNumber;
    bool first = true;
    for (Row& row : splitRows(text, separator)) {
        for (std::string& field : row.fields)
            field = trimmed(field);
        bool empty = true;
        for (const std::string& field : row.fields)
            empty = empty && field.empty();
        if (empty)
            continue;
        const bool heading = first && !hasDigit(row.fields[0]);
        first = false;
        if (heading)
            continue;

        ClassStudent student;
        student.number = row.fields[0];
        if (separator == ';') {
            if (row.fields.size() > 1)
                student.name = row.fields[1];
        } else {
            for (std::size_t k = 1; k < row.fields.size(); ++k) {
                if (row.fields[k].empty())
                    continue;
                if (!student.name.empty())
                    student.name += ", ";
                student.name += row.fields[k];
            }
        }
        std::string problem;
        if (student.number.empty())
            problem = "falta el número del alumno";
        else if (student.name.empty())
            problem = "falta el nombre del alumno " + student.number;
        else if (student.number.size() > MaxStudentNumberBytes)
            problem = "el número «" + student.number.substr(0, MaxStudentNumberBytes) +
                      "…» es demasiado largo (" + std::to_string(MaxStudentNumberBytes) +
                      " caracteres como mucho)";
        else if (hasControl(student.number) || hasControl(student.name))
            problem = "hay un carácter de control en el número o en el nombre";
        else if (const auto [at, added] = lineOfNumber.emplace(student.number, row.line); !added)
            problem = "el número " + student.number + " ya está en la línea " +
                      std::to_string(at->second);
        if (!problem.empty()) {
            reading.students.clear();
            reading.error = atLine(row.line) + problem;
            return reading;
        }
        reading.students.push_back(std::move(student));
    }
    if (reading.students.empty())
        reading.error = "la lista de la clase no tiene ningún alumno";
    return reading;
}

ClassListReading ReadClassListFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {{}, "no se puede leer la lista de la clase"};
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return {{}, "no se puede leer la lista de la clase"};
    if (size > MaxClassListBytes)
        return {{}, "la lista de la clase es demasiado grande (más de 16 MiB)"};
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return {{}, "no se puede leer la lista de la clase"};
    return ReadClassList(bytes);
}
