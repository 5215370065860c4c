#pragma once

#include "sheet_geometry.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The record's format number; a record of another format is refused.
inline constexpr int ExamRecordFormat = 1;

/// One question of one version, as printed.
struct RecordQuestion {
    int number = 0;   ///< its place in the version, from 1
    std::string file; ///< the question file it came from, relative to the bank ("Historia/003.txt")
    std::string letters; ///< its answers' letters, "abcd"; empty for a question without answers
    std::optional<char> right; ///< the right answer's letter, when known

    bool operator==(const RecordQuestion&) const = default;
};

/// One version of the exam: its letter and its questions in order.
struct RecordVersion {
    std::string letter;
    std::vector<RecordQuestion> questions;

    bool operator==(const RecordVersion&) const = default;
};

/// Everything grading needs: the exam's questions and answers per version, and where every
/// printed page of every sheet put its marks, circles and boxes.
struct ExamRecord {
    int format = ExamRecordFormat;
    std::string exam;  ///< the exam's identifier: lowercase hex digits
    std::string title; ///< the title lines, joined by line feeds
    PaperSize paper;
    std::vector<RecordVersion> versions;
    std::vector<SheetPage> pages; ///< one entry per printed sheet page

    bool operator==(const ExamRecord&) const = default;

    /// The version with this letter, if the record has it.
    const RecordVersion* version(std::string_view letter) const;
};

/// The record as JSON text (UTF-8, indented, ending with a line feed).
std::string WriteExamRecord(const ExamRecord& record);

/// A record read, or why it could not be.
struct ExamRecordReading {
    std::optional<ExamRecord> record;
    std::string error; ///< in Spanish, naming the field: "paginas[2].casillas[5].letra: ..."
};

/// Reads a record from JSON text. Refuses, with the reason, anything but a whole record of
/// this format: a missing or mistyped field, a letter that is not one of the question's
/// answers, a position outside the paper, a page of a version the record does not have, two
/// circles for one answer on a page, and so on.
ExamRecordReading ReadExamRecord(std::string_view json);

/// Reads the record in a file (at most 128 MiB), as ReadExamRecord.
ExamRecordReading ReadExamRecordFile(const std::filesystem::path& path);

/// A new exam identifier: 16 lowercase hex digits from the system's random source.
std::string NewExamId();

/// Whether `id` can be an exam identifier: 8 to 64 lowercase hex digits.
bool IsExamId(std::string_view id);
