#include "marking/grade_list.h"

#include "marking/exam_record.h"
#include "marking/marking_batch.h"
#include "text/safe_file.h"
#include "text/spanish_reasons.h"
#include "text/text_encoding.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

std::size_t questionColumns(const MarkingResult& result) {
    std::size_t most = 0;
    for (const auto& record : result.records)
        for (const RecordVersion& version : record->versions)
            most = std::max(most, version.questions.size());
    return most;
}

/// A CSV field: quoted when it holds the separator, a quote or a line end.
std::string field(std::string_view text) {
    if (text.find_first_of(";\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string cellOf(char answer) {
    return answer == ' ' ? std::string() : std::string(1, answer);
}

std::vector<std::string> splitCsvLine(std::string_view line, char separator) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::string trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start]))
        ++start;
    return text.substr(start);
}

} // namespace

std::string GradeListCsv(const MarkingResult& result) {
    const std::size_t columns = questionColumns(result);
    std::string csv(Bom);
    csv += "hoja;numero;nombre;version;aciertos;fallos;blanco;dudosas;puntos;nota";
    for (std::size_t q = 1; q <= columns; ++q)
        csv += ";" + std::to_string(q);
    csv += "\r\n";
    for (const MarkedSheet& sheet : result.sheets) {
        csv += field(sheet.sheet) + ";" + field(sheet.number) + ";" + field(sheet.name) + ";";
        if (sheet.absent) {
            csv += ";;;;;;";
            for (std::size_t q = 0; q < columns; ++q)
                csv += ";";
            csv += "\r\n";
            continue;
        }
        const SheetScore& s = sheet.score;
        csv += field(sheet.version) + ";" + std::to_string(s.right) + ";" +
               std::to_string(s.wrong) + ";" + std::to_string(s.blank) + ";" +
               std::to_string(s.doubtful) + ";" + SpanishNumber(s.points) + ";" +
               SpanishNumber(s.mark);
        for (std::size_t q = 0; q < columns; ++q)
            csv += ";" + (q < sheet.answers.size() ? cellOf(sheet.answers[q]) : std::string());
        csv += "\r\n";
    }
    return csv;
}

DecisionsReading ReadDecisions(std::string_view bytes) {
    DecisionsReading reading;
    const std::string text = DecodeText(bytes);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            lines.push_back(line);
            line.clear();
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
                ++i;
        } else {
            line += text[i];
        }
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (lines.empty()) {
        reading.error = "el fichero está vacío";
        return reading;
    }
    const char separator = lines[0].find(';') != std::string::npos ? ';' : ',';
    const std::vector<std::string> heading = splitCsvLine(lines[0], separator);
    int sheetColumn = -1, numberColumn = -1;
    std::map<std::size_t, int> questionOf;
    for (std::size_t c = 0; c < heading.size(); ++c) {
        const std::string name = trimmed(heading[c]);
        if (name == "hoja")
            sheetColumn = int(c);
        else if (name == "numero")
            numberColumn = int(c);
        else if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos &&
                 name.size() < 6)
            questionOf[c] = std::stoi(name);
    }
    if (sheetColumn < 0) {
        reading.error =
            "línea 1: falta la columna «hoja»; no es una lista de notas de quorvane-corrector";
        return reading;
    }
    for (std::size_t l = 1; l < lines.size(); ++l) {
        if (trimmed(lines[l]).empty())
            continue;
        const std::vector<std::string> fields = splitCsvLine(lines[l], separator);
        const auto at = [&](int c) {
            return c >= 0 && std::size_t(c) < fields.size() ? trimmed(fields[std::size_t(c)])
                                                            : std::string();
        };
        const std::string sheet = at(sheetColumn);
        if (sheet.empty() || sheet == "no presentado")
            continue;
        SheetDecision decision;
        decision.number = at(numberColumn);
        for (const auto& [column, question] : questionOf)
            decision.answers[question] = at(int(column));
        reading.sheets[sheet] = std::move(decision);
    }
    return reading;
}

namespace {

/// A folder of our own (owner-only, made by mkdtemp) for the file libxlsxwriter writes by name;
/// its bytes then replace the target safely. Empty when none can be made.
fs::path privateFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "quorvane-notas-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

} // namespace

std::string WriteGradeWorkbook(const MarkingResult& result, const fs::path& path) {
    const fs::path folder = privateFolder();
    if (folder.empty())
        return "no se puede crear una carpeta temporal para el libro";
    const fs::path temporary = folder / "notas.xlsx";
    lxw_workbook* book = workbook_new(temporary.string().c_str());
    std::error_code ec;
    if (!book) {
        fs::remove_all(folder, ec);
        return "no se puede crear el libro";
    }
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* twoDecimals = workbook_add_format(book);
    format_set_num_format(twoDecimals, "0.00");
    lxw_format* percent = workbook_add_format(book);
    format_set_num_format(percent, "0%");

    const std::size_t columns = questionColumns(result);
    lxw_worksheet* grades = workbook_add_worksheet(book, "Notas");
    const char* heads[] = {"hoja",   "numero", "nombre",  "version", "aciertos",
                           "fallos", "blanco", "dudosas", "puntos",  "nota"};
    lxw_col_t c = 0;
    for (const char* head : heads)
        worksheet_write_string(grades, 0, c++, head, bold);
    for (std::size_t q = 1; q <= columns; ++q)
        worksheet_write_string(grades, 0, c++, std::to_string(q).c_str(), bold);
    worksheet_write_string(grades, 0, c, "avisos", bold);
    worksheet_freeze_panes(grades, 1, 0);
    lxw_row_t row = 1;
    for (const MarkedSheet& sheet : result.sheets) {
        worksheet_write_string(grades, row, 0, sheet.sheet.c_str(), nullptr);
        worksheet_write_string(grades, row, 1, sheet.number.c_str(), nullptr);
        worksheet_write_string(grades, row, 2, sheet.name.c_str(), nullptr);
        if (!sheet.absent) {
            worksheet_write_string(grades, row, 3, sheet.version.c_str(), nullptr);
            worksheet_write_number(grades, row, 4, sheet.score.right, nullptr);
            worksheet_write_number(grades, row, 5, sheet.score.wrong, nullptr);
            worksheet_write_number(grades, row, 6, sheet.score.blank, nullptr);
            worksheet_write_number(grades, row, 7, sheet.score.doubtful, nullptr);
            worksheet_write_number(grades, row, 8, sheet.score.points, nullptr);
            worksheet_write_number(grades, row, 9, sheet.score.mark, twoDecimals);
            for (std::size_t q = 0; q < sheet.answers.size(); ++q)
                if (sheet.answers[q] != ' ')
                    worksheet_write_string(grades, row, lxw_col_t(10 + q),
                                           std::string(1, sheet.answers[q]).c_str(), nullptr);
        }
        std::string warnings;
        for (const std::string& warning : sheet.warnings)
            warnings += (warnings.empty() ? "" : "; ") + warning;
        if (!warnings.empty())
            worksheet_write_string(grades, row, lxw_col_t(10 + columns), warnings.c_str(), nullptr);
        ++row;
    }

    lxw_worksheet* questions = workbook_add_worksheet(book, "Preguntas");
    std::size_t mostLetters = 0;
    for (const QuestionStatistics& s : result.statistics)
        mostLetters = std::max(mostLetters, s.letters.size());
    c = 0;
    for (const char* head : {"version", "pregunta", "fichero", "correcta"})
        worksheet_write_string(questions, 0, c++, head, bold);
    for (std::size_t l = 0; l < mostLetters; ++l)
        worksheet_write_string(questions, 0, c++, std::string(1, char('a' + l)).c_str(), bold);
    for (const char* head : {"blanco", "varias", "dudosas", "aciertos", "discriminacion"})
        worksheet_write_string(questions, 0, c++, head, bold);
    row = 1;
    for (const QuestionStatistics& s : result.statistics) {
        worksheet_write_string(questions, row, 0, s.version.c_str(), nullptr);
        worksheet_write_number(questions, row, 1, s.number, nullptr);
        worksheet_write_string(questions, row, 2, s.file.c_str(), nullptr);
        if (s.right)
            worksheet_write_string(questions, row, 3, std::string(1, s.right).c_str(), nullptr);
        for (std::size_t l = 0; l < s.chosen.size(); ++l)
            worksheet_write_number(questions, row, lxw_col_t(4 + l), s.chosen[l], nullptr);
        const lxw_col_t after = lxw_col_t(4 + mostLetters);
        worksheet_write_number(questions, row, after, s.blank, nullptr);
        worksheet_write_number(questions, row, after + 1, s.multiple, nullptr);
        worksheet_write_number(questions, row, after + 2, s.doubtful, nullptr);
        worksheet_write_number(questions, row, after + 3, s.shareRight, percent);
        if (s.discrimination)
            worksheet_write_number(questions, row, after + 4, *s.discrimination, twoDecimals);
        ++row;
    }

    lxw_worksheet* notes = workbook_add_worksheet(book, "Avisos");
    worksheet_write_string(notes, 0, 0, "hoja", bold);
    worksheet_write_string(notes, 0, 1, "aviso", bold);
    row = 1;
    for (const MarkingNote& note : result.notes) {
        worksheet_write_string(notes, row, 0, note.scan.c_str(), nullptr);
        worksheet_write_string(notes, row, 1, note.message.c_str(), nullptr);
        ++row;
    }

    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        fs::remove_all(folder, ec);
        return std::string("no se puede escribir el libro: ") + lxw_strerror(closed);
    }
    std::ifstream in(temporary, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    fs::remove_all(folder, ec);
    const ReplaceResult replaced = ReplaceFileSafely(path, bytes);
    return replaced.replaced ? std::string() : SpanishReason(replaced.problem, replaced.cause);
}
