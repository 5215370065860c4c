#pragma once

// Exams for the marking tests and benchmarks: a record laid out as the sheets are, students who
// answer it with pens, and the grades they should get.

#include "marking/exam_record.h"
#include "marking/support/scan_maker.h"

#include <map>
#include <random>
#include <string>
#include <vector>

/// How an exam of the tests is made.
struct TestExamShape {
    std::vector<std::string> versions = {"A", "B"};
    std::vector<int> answerCounts = {4, 4, 3, 5, 4, 2, 4, 4}; ///< per question
    int studentDigits = 4;
    std::vector<std::pair<std::string, std::string>> students; ///< personal sheets: number, name
    PaperSize paper = PaperA4;
};

/// A record of that shape: every version has the questions in the same numbers of answers,
/// the right letter drawn from `seed`, and the sheet pages as LaySheetPages lays them.
ExamRecord MakeTestRecord(const TestExamShape& shape, unsigned seed);

/// How often students mark each way (weights, need not add up to 1).
struct PenHabits {
    std::map<PenStroke, double> strokes = {{PenStroke::Full, 1}};
    double blank = 0.08;    ///< a question left blank
    double multiple = 0.03; ///< two letters marked
    double voided = 0.03;   ///< a letter marked and the row voided
    double strayDots = 1;   ///< dots beside the circles, on average per page
    double crossedOutWord = 0.2;
};

/// One student's sheet as planned: what is on it and what reading it must give.
struct PlannedSheet {
    std::string version;
    std::string number; ///< the number marked in the grid (empty on a personal sheet)
    std::optional<std::string> student; ///< a personal sheet's student
    std::string answers; ///< per question: the letter, ' ' blank or voided, '*' several
    std::vector<std::vector<PenMark>> pages; ///< the pen marks of each page of the sheet
    std::vector<PageLitter> litter;          ///< per page
    std::vector<int> layouts;                ///< the record's page of each page
};

/// A student's sheet for `version` (and `student` on a personal record), drawn from `random`.
PlannedSheet PlanSheet(const ExamRecord& record, const std::string& version,
                       const std::optional<std::string>& student, const std::string& number,
                       const PenHabits& habits, std::mt19937& random);

/// The QR text of a record's page.
std::string CodeTextOf(const ExamRecord& record, const SheetPage& page);

/// The scans (file bytes, as EncodeScan makes them) of every page of a planned sheet.
std::vector<std::string> ScanPlannedSheet(const ExamRecord& record, const PlannedSheet& sheet,
                                          const ScanConditions& conditions, std::mt19937& random);
