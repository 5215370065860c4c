#pragma once

// The grade list: a CSV for a spreadsheet in Spanish and an XLSX workbook, and the teacher's
// decisions read back from the CSV.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MarkingResult;

/// The CSV: UTF-8 with its byte-order mark, ';' between fields, decimal commas, CR LF line
/// ends; a heading "hoja;numero;nombre;version;aciertos;fallos;blanco;dudosas;puntos;nota;1;2;..."
/// and a line a sheet: per question the letter marked, empty for blank, '*' for several, '?'
/// for doubtful. A student of the class list without a sheet has "no presentado" as the sheet.
std::string GradeListCsv(const MarkingResult& result);

/// What the teacher wrote for one sheet of a grade list.
struct SheetDecision {
    std::string number;                 ///< the "numero" column
    std::map<int, std::string> answers; ///< per question number, the cell as written (trimmed)
};

struct DecisionsReading {
    std::map<std::string, SheetDecision> sheets; ///< by the "hoja" column
    std::string error;                           ///< Spanish, with the line; empty when read
};

/// Reads a grade list written by GradeListCsv and then edited in a spreadsheet: with or
/// without the byte-order mark, UTF-8 or Windows-1252, ';' or ',' between fields, fields in
/// quotes. The heading names the columns; only "hoja", "numero" and the question columns are
/// read.
DecisionsReading ReadDecisions(std::string_view bytes);

/// Writes the workbook: a sheet "Notas" with a row a student (the columns of the CSV and the
/// warnings), "Preguntas" with every question's statistics, "Avisos" with the listing. The file
/// is replaced safely. Empty, or why not (Spanish).
std::string WriteGradeWorkbook(const MarkingResult& result, const std::filesystem::path& path);
