#pragma once

#include <span>
#include <string>

struct ExamRecord;

/// The answer sheets' PDF, or why it could not be made.
struct SheetPdf {
    std::string bytes;
    std::string error; ///< in Spanish; empty when made
};

/// Draws every page of `record` (ExamRecord::pages, in order) as a PDF page of the record's
/// paper: the corner marks, the QR code of the page with its text beneath, the title lines
/// (`titles`, up to three; a line too long for its room ends with "…"), the version's letter in
/// large print, the box "Apellidos y nombre" (with the student's name and number on a personal
/// sheet), the number grid with its boxes for the digits, the instructions on the first page of
/// a sheet, and a row per question: its number, a circle per answer with its letter, and the
/// "anular" box. Everything lies where the record says; texts that are not UTF-8 are drawn with
/// U+FFFD.
SheetPdf DrawSheetPdf(const ExamRecord& record, std::span<const std::string> titles);

/// The instruction printed on the first page of a sheet: how to mark, how to void a mark, and
/// (`numberGrid`) how to give the student's number.
std::string SheetInstructions(bool numberGrid);
