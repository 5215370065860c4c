#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

// The layout of an answer sheet, in millimetres from the top-left corner of the printed page,
// x to the right and y down. The same pages are drawn into the sheets' PDF and written into the
// exam record, from which the scans are read, so drawing and reading never disagree.

/// The size of the paper, in millimetres.
struct PaperSize {
    double width = 210;
    double height = 297;

    bool operator==(const PaperSize&) const = default;
};

inline constexpr PaperSize PaperA4{210, 297};
inline constexpr PaperSize PaperLetter{215.9, 279.4};

/// The most digits of a student's number on a sheet.
inline constexpr int MaxStudentDigits = 10;
/// The most answers of one question on a sheet (a to z).
inline constexpr int MaxSheetAnswers = 26;

/// A filled square, by its centre and its side.
struct SheetSquare {
    double x = 0;
    double y = 0;
    double side = 0;

    bool operator==(const SheetSquare&) const = default;
};

/// A rectangle, by its centre and its size.
struct SheetBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const SheetBox&) const = default;
};

/// The circle of one answer of one question.
struct AnswerCircle {
    int question = 0; ///< the question's number in the version, from 1
    char letter = 'a';
    double x = 0; ///< centre
    double y = 0;
    double radius = 0;

    bool operator==(const AnswerCircle&) const = default;
};

/// The circle of one value of one digit of the student's number.
struct DigitCircle {
    int digit = 0; ///< the place of the digit, from 1 (the leftmost)
    int value = 0; ///< 0 to 9
    double x = 0;  ///< centre
    double y = 0;
    double radius = 0;

    bool operator==(const DigitCircle&) const = default;
};

/// One question's row: its number is printed right-aligned before `x` of its first circle,
/// and its "anular" box voids whatever is marked in the row.
struct QuestionRow {
    int question = 0;
    double left = 0; ///< where the row begins (the question's number is printed from here)
    double y = 0;    ///< the row's centre line
    SheetSquare voidBox;

    bool operator==(const QuestionRow&) const = default;
};

/// One printed page of an answer sheet: where everything a reader needs lies.
struct SheetPage {
    std::string version;                ///< the version's letter, "A" to "Z"
    int page = 1;                       ///< the page of the sheet, from 1
    int pageCount = 1;                  ///< how many pages the sheet has
    std::optional<std::string> student; ///< the student's number, on a personal sheet
    std::optional<std::string> studentName;
    std::vector<SheetSquare> marks;    ///< the four corner marks: top-left, top-right,
                                       ///< bottom-left, bottom-right
    SheetSquare code;                  ///< the QR symbol, without its quiet zone
    SheetBox nameBox;                  ///< "Apellidos y nombre"
    std::vector<SheetBox> digitBoxes;  ///< where the digits are written by hand, left to right
    std::vector<DigitCircle> digits;   ///< the number grid, digit by digit, 0 to 9
    std::vector<QuestionRow> rows;     ///< in question order
    std::vector<AnswerCircle> circles; ///< question by question, a, b, c...

    bool operator==(const SheetPage&) const = default;
};

/// What shapes a sheet, besides its questions.
struct SheetOptions {
    PaperSize paper = PaperA4;
    int studentDigits = 8; ///< 0 to MaxStudentDigits; no grid on a personal sheet
    bool personal = false; ///< the sheet names its student, so it has no number grid
};

/// Where the texts of a page go, for the drawing; nothing here is read back from a scan.
struct SheetHeader {
    double left = 0;         ///< the title lines begin here
    double titleTop = 0;     ///< the top of the first title line
    double titleRight = 0;   ///< the title lines end before here
    double versionX = 0;     ///< the centre of the version's letter
    double versionY = 0;     ///< its baseline
    double codeTextY = 0;    ///< the baseline of the code in print beneath the QR
    SheetBox instructions;   ///< the instruction text, first page only (empty otherwise)
    double numberLabelY = 0; ///< the baseline of the number grid's label
    double columnLabelY = 0; ///< the baseline of the "anular" labels above the columns
    double footerY = 0;      ///< the baseline of "Página 1 de 2"
};

/// The pages of one sheet for questions with these numbers of answers (question 1 first),
/// `version` and `student` copied into every page. Questions run down the columns, each column
/// as wide as its widest question, as many columns as fit side by side (the room left over
/// spread between them), and on to further pages when they do not fit; only
/// the first page carries the number grid and the instructions. A count above
/// MaxSheetAnswers is taken as MaxSheetAnswers, `studentDigits` is clamped to 0 to
/// MaxStudentDigits. Every position is rounded to a hundredth of a millimetre.
std::vector<SheetPage> LaySheetPages(const SheetOptions& options, std::span<const int> answerCounts,
                                     const std::string& version,
                                     const std::optional<std::string>& student = std::nullopt,
                                     const std::optional<std::string>& studentName = std::nullopt);

/// The texts' places on a page laid by LaySheetPages with these options.
SheetHeader HeaderOf(const SheetOptions& options, int page);

/// The letter of an answer's place: 'a' for 0 up to 'z' for 25.
char AnswerLetter(int place);
