#pragma once

#include "bank/test_question.h"
#include "class_list.h"
#include "exam_record.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

/// How the answer sheets of an exam are made.
struct AnswerSheetOptions {
    PaperSize paper = PaperA4;
    int studentDigits = 8; ///< digits of the number grid, 0 to MaxStudentDigits
    /// A class list: one personal sheet per student, in the list's order, the versions given in
    /// turn (the first student A, the second B, ...). Empty: one sheet per version.
    std::vector<ClassStudent> students;
};

/// The record of an exam whose versions are `versions` (version A first; each version's
/// sections in order, the questions numbered on across them): per version every question's
/// file, its answers' letters and the letter of its `rightAnswer` (none when that is not one of
/// its answers), and the pages of every sheet as LaySheetPages lays them.
ExamRecord MakeExamRecord(std::span<const SectionedTest> versions, const std::string& exam,
                          const std::string& title, const AnswerSheetOptions& options);

/// Where the answer sheets of an exam document go: beside it, "NOMBRE-hojas.pdf" and
/// "NOMBRE.quorvane.json" (NOMBRE the document's name without its extension), and the copy of
/// the record "NOMBRE-EXAMEN.quorvane.json" in the program folder's "Exámenes".
struct AnswerSheetFiles {
    std::filesystem::path sheets;
    std::filesystem::path record;
    std::filesystem::path recordCopy;
};

AnswerSheetFiles AnswerSheetFilesFor(const std::filesystem::path& document,
                                     const std::filesystem::path& examsFolder,
                                     const std::string& exam);

/// A name for the exam document of answer sheets whose document is no file of its own (the test
/// screen hands its document to the word processor unsaved), or why there is none.
struct SheetsDocumentName {
    std::filesystem::path document; ///< empty when the folder cannot be made
    std::string error;              ///< why not, in Spanish
};

/// "STEM.docx" in `folder`, made when missing, or "STEM-2.docx", "STEM-3.docx"... the first
/// whose sheets and record (AnswerSheetFilesFor) are both free. Nothing is written there.
SheetsDocumentName FreeSheetsDocumentName(const std::filesystem::path& folder,
                                          const std::string& stem);

/// What became of the answer sheets: written, or why not, in Spanish.
struct AnswerSheetOutcome {
    bool written = false;
    std::string error;
    std::string exam; ///< the new exam's identifier
    AnswerSheetFiles files;
    int pageCount = 0; ///< the pages of the sheets' PDF
};

/// The answer sheets and the record of an exam, for the exam maker and the test screen alike:
/// a new exam identifier, the record (MakeExamRecord; its title the non-empty `titles` joined by
/// line feeds), the sheets' PDF (DrawSheetPdf), written into the three files of
/// AnswerSheetFilesFor(document, examsFolder), "Exámenes" made when missing. Each file is
/// written whole into a hidden new file and then given its name in one step that never
/// replaces anything there. Fails, leaving none of the three behind, when a name is taken
/// ("ya existe «…»"), a folder cannot be made or written, or the sheets cannot be drawn.
AnswerSheetOutcome WriteAnswerSheets(std::span<const SectionedTest> versions,
                                     std::span<const std::string> titles,
                                     const std::filesystem::path& document,
                                     const std::filesystem::path& examsFolder,
                                     const AnswerSheetOptions& options);

/// Removes the three files that a WriteAnswerSheets wrote (when the exam document they belong
/// to could not be written after all).
void RemoveAnswerSheets(const AnswerSheetOutcome& outcome);
