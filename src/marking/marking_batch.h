#pragma once

// Marking a batch of scans: the one entry point of the corrector tool and the marking screen.

#include "marking/exam_record.h"
#include "marking/scoring.h"
#include "marking/sheet_reading.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// What to mark and how.
struct MarkingRequest {
    std::vector<std::filesystem::path> scans; ///< files and folders, in any order
    /// The exam record (--examen); none: each page's record is found by its QR code among the
    /// records in `examsFolder`.
    std::optional<std::filesystem::path> record;
    std::filesystem::path examsFolder;              ///< the program folder's "Exámenes"
    std::optional<std::filesystem::path> classList; ///< --alumnos
    /// A grade list (CSV) written before, whose answers the teacher has settled (--decisiones).
    std::optional<std::filesystem::path> decisions;
    ScoringRules rules;
    unsigned threads = 0; ///< 0: every core
};

/// One student's sheet (all its pages), or a student of the class list without one.
struct MarkedSheet {
    std::string sheet; ///< "hoja": the scan of its first page ("escaneos/lote.pdf:3")
    std::string exam;
    std::string version;
    std::string number;  ///< the student's number; '?' or '_' where a digit was not read
    std::string name;    ///< from the class list, or printed on a personal sheet
    bool absent = false; ///< on the class list, no sheet: "no presentado"
    std::string answers; ///< per question, as QuestionRead::answer(), after the decisions
    SheetScore score;
    std::vector<std::size_t> pages;    ///< indices in MarkingResult::pages, by page of the sheet
    std::vector<std::string> warnings; ///< what the teacher must look at, in Spanish
    const ExamRecord* record = nullptr;

    bool needsReview() const { return !warnings.empty() || score.doubtful > 0; }
};

/// A line of the listing: a page or a sheet that the teacher must know about.
struct MarkingNote {
    std::string scan;    ///< the page's label, or the sheet's
    std::string message; ///< in Spanish
};

/// Per question of a version: what the students chose.
struct QuestionStatistics {
    std::string version;
    int number = 0;
    std::string file;
    std::string letters;
    char right = 0;          ///< 0 when not known
    std::vector<int> chosen; ///< per letter
    int blank = 0, multiple = 0, doubtful = 0;
    double shareRight = 0;                ///< of the sheets of the version
    std::optional<double> discrimination; ///< upper minus lower 27 % by points; none below 4 sheets
};

struct MarkingResult {
    std::string error; ///< why nothing could be marked (Spanish); empty otherwise
    bool cancelled = false;
    std::vector<std::unique_ptr<ExamRecord>> records; ///< every record the pages named
    std::vector<PageRead> pages;                      ///< every page, in the order read
    std::vector<MarkedSheet> sheets;                  ///< in the order of their first page,
                                                      ///< then the absent students
    std::vector<MarkingNote> notes;
    std::vector<QuestionStatistics> statistics;

    /// Whether anything waits for the teacher: a doubtful mark, a page not read, a duplicate, a
    /// missing page, a number unknown or twice.
    bool needsTeacher() const;
};

/// Called as pages are read, from the calling thread: pages done and in all. Returning false
/// stops the batch (no further page is started; the result says cancelled).
using MarkingProgress = std::function<bool(std::size_t done, std::size_t total)>;

/// Reads every page of the scans on `threads` threads, puts the pages together into sheets,
/// applies the teacher's decisions and scores the sheets. A page that cannot be read never
/// stops the batch: it is listed with why. A record, class list or decisions file that cannot
/// be read is an error, and so is a batch without any page.
MarkingResult MarkScans(const MarkingRequest& request, const MarkingProgress& progress = {});
