#include "sheet_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Every length in millimetres. The corner marks sit 8 mm in from the paper's edges, where every
// printer prints; the rest keeps 4 mm clear of them.
constexpr double MarkInset = 8;
constexpr double MarkSide = 6;
constexpr double Margin = 18;

// The QR symbol keeps its quiet zone (four modules, under 4 mm) clear of the corner mark.
constexpr double CodeSide = 22;
constexpr double CodeTop = 20;
constexpr double CodeRightGap = 2;
constexpr double NameBoxTop = 50;
constexpr double NameBoxHeight = 12;

// The number grid: a column per digit, a box to write it in, then circles 0 to 9 below.
constexpr double DigitPitch = 5.5;
constexpr double DigitBoxWidth = 4.2;
constexpr double DigitBoxHeight = 7;
constexpr double DigitBoxCentreY = 57;
constexpr double DigitFirstCircleY = 65;
constexpr double DigitCirclePitch = 5.2;

// Circles 3.8 mm across, 1.7 mm apart in a row, rows 6 mm apart: large enough for a pen and
// for a 150 dpi scan (22 pixels across), small enough for 26 answers in one row.
constexpr double CircleRadius = 1.9;
constexpr double AnswerPitch = 5.5;
constexpr double RowPitch = 6;
constexpr double NumberWidth = 11; // from a row's left to its first circle's centre
constexpr double VoidGap = 5;      // from the last circle's edge to the "anular" box
constexpr double VoidSide = 3.6;
constexpr double ColumnGap = 5;
constexpr double MaxColumnSpread = 15;
constexpr double ColumnLabelHeight = 4;

constexpr double FirstPageQuestionsTopWithGrid = 118;
constexpr double FirstPageQuestionsTop = 90;
constexpr double LaterPageQuestionsTop = 68;
constexpr double InstructionsTop = 66;

double rounded(double mm) {
    return std::round(mm * 100) / 100;
}

double questionsTop(const SheetOptions& options, int page) {
    if (page > 1)
        return LaterPageQuestionsTop;
    const bool grid =
        !options.personal && std::clamp(options.studentDigits, 0, MaxStudentDigits) > 0;
    return grid ? FirstPageQuestionsTopWithGrid : FirstPageQuestionsTop;
}

int digitsOnPage(const SheetOptions& options, int page) {
    if (page > 1 || options.personal)
        return 0;
    return std::clamp(options.studentDigits, 0, MaxStudentDigits);
}

double questionsBottom(const PaperSize& paper) {
    return paper.height - 24;
}

int rowsPerColumn(const SheetOptions& options, int page) {
    const double room =
        questionsBottom(options.paper) - questionsTop(options, page) - ColumnLabelHeight;
    return std::max(1, static_cast<int>(std::floor(room / RowPitch)));
}

} // namespace

char AnswerLetter(int place) {
    return static_cast<char>('a' + place);
}

SheetHeader HeaderOf(const SheetOptions& options, int page) {
    const PaperSize& paper = options.paper;
    const double right = paper.width - Margin;
    SheetHeader header;
    header.left = Margin;
    header.titleTop = Margin;
    header.versionX = rounded(right - CodeSide - 16);
    header.versionY = Margin + 19;
    header.titleRight = rounded(header.versionX - 14);
    header.codeTextY = CodeTop + CodeSide + 3.5;
    header.numberLabelY = NameBoxTop + 2.5;
    header.columnLabelY = questionsTop(options, page) + 2.5;
    header.footerY = rounded(paper.height - 12);
    if (page == 1) {
        const int digits = digitsOnPage(options, page);
        const double nameRight = digits > 0 ? right - digits * DigitPitch - 6 : right;
        const double bottom = questionsTop(options, page) - 4;
        header.instructions = {rounded((Margin + nameRight) / 2),
                               rounded((InstructionsTop + bottom) / 2), rounded(nameRight - Margin),
                               rounded(bottom - InstructionsTop)};
    }
    return header;
}

std::vector<SheetPage> LaySheetPages(const SheetOptions& options, std::span<const int> answerCounts,
                                     const std::string& version,
                                     const std::optional<std::string>& student,
                                     const std::optional<std::string>& studentName) {
    const PaperSize& paper = options.paper;
    const double left = Margin;
    const double right = paper.width - Margin;

    const double contentWidth = right - left;
    const auto clampedCount = [&](std::size_t q) {
        return std::clamp(answerCounts[q], 0, MaxSheetAnswers);
    };
    // A column is as wide as its widest question, so one question of many answers widens only
    // its own column.
    const auto voidOffsetFor = [](int widest) {
        return NumberWidth + (std::max(widest, 1) - 1) * AnswerPitch + CircleRadius + VoidGap +
               VoidSide / 2;
    };
    struct Column {
        std::size_t first = 0;
        std::size_t count = 0;
        double voidOffset = 0;
    };

    std::vector<SheetPage> pages;
    std::size_t next = 0;
    do {
        const int pageNumber = static_cast<int>(pages.size()) + 1;
        SheetPage page;
        page.version = version;
        page.page = pageNumber;
        page.student = student;
        page.studentName = studentName;

        const double near = MarkInset + MarkSide / 2;
        page.marks = {{near, near, MarkSide},
                      {rounded(paper.width - near), near, MarkSide},
                      {near, rounded(paper.height - near), MarkSide},
                      {rounded(paper.width - near), rounded(paper.height - near), MarkSide}};
        page.code = {rounded(right - CodeRightGap - CodeSide / 2), CodeTop + CodeSide / 2,
                     CodeSide};

        const int digits = digitsOnPage(options, pageNumber);
        const double gridLeft = right - digits * DigitPitch;
        const double nameRight = digits > 0 ? gridLeft - 6 : right;
        page.nameBox = {rounded((left + nameRight) / 2), NameBoxTop + NameBoxHeight / 2,
                        rounded(nameRight - left), NameBoxHeight};
        for (int d = 0; d < digits; ++d) {
            const double x = rounded(gridLeft + (d + 0.5) * DigitPitch);
            page.digitBoxes.push_back({x, DigitBoxCentreY, DigitBoxWidth, DigitBoxHeight});
            for (int value = 0; value <= 9; ++value)
                page.digits.push_back({d + 1, value, x,
                                       rounded(DigitFirstCircleY + value * DigitCirclePitch),
                                       CircleRadius});
        }

        const double top = questionsTop(options, pageNumber) + ColumnLabelHeight;
        const std::size_t rows = static_cast<std::size_t>(rowsPerColumn(options, pageNumber));
        // Fills columns of at most `limit` rows from `first` while they fit side by side.
        const auto pack = [&](std::size_t first, std::size_t limit, double& used) {
            std::vector<Column> packed;
            used = 0;
            while (first < answerCounts.size()) {
                Column column{first, std::min(limit, answerCounts.size() - first), 0};
                int widest = 0;
                for (std::size_t q = column.first; q < column.first + column.count; ++q)
                    widest = std::max(widest, clampedCount(q));
                column.voidOffset = voidOffsetFor(widest);
                const double width = column.voidOffset + VoidSide / 2;
                const double needed = used + (packed.empty() ? 0 : ColumnGap) + width;
                if (!packed.empty() && needed > contentWidth)
                    break;
                packed.push_back(column);
                used = needed;
                first += column.count;
            }
            return packed;
        };
        double used = 0;
        std::vector<Column> columns = pack(next, rows, used);
        std::size_t placed = 0;
        for (const Column& column : columns)
            placed += column.count;
        // The last page shares its questions evenly among its columns, when they still fit.
        if (next + placed == answerCounts.size() && columns.size() > 1) {
            const std::size_t even = (placed + columns.size() - 1) / columns.size();
            double evenUsed = 0;
            std::vector<Column> balanced = pack(next, even, evenUsed);
            std::size_t balancedPlaced = 0;
            for (const Column& column : balanced)
                balancedPlaced += column.count;
            if (balancedPlaced == placed) {
                columns = std::move(balanced);
                used = evenUsed;
            }
        }
        next += placed;
        // The room left over goes between the columns, up to a limit that keeps them together.
        const double spread =
            columns.size() > 1
                ? std::min(MaxColumnSpread, (contentWidth - used) / double(columns.size() - 1))
                : 0;
        double columnLeft = left;
        for (const Column& column : columns) {
            for (std::size_t row = 0; row < column.count; ++row) {
                const std::size_t q = column.first + row;
                const int question = static_cast<int>(q) + 1;
                const double y = rounded(top + (double(row) + 0.5) * RowPitch);
                page.rows.push_back({question,
                                     rounded(columnLeft),
                                     y,
                                     {rounded(columnLeft + column.voidOffset), y, VoidSide}});
                for (int a = 0; a < clampedCount(q); ++a)
                    page.circles.push_back({question, AnswerLetter(a),
                                            rounded(columnLeft + NumberWidth + a * AnswerPitch), y,
                                            CircleRadius});
            }
            columnLeft += column.voidOffset + VoidSide / 2 + ColumnGap + spread;
        }
        pages.push_back(std::move(page));
    } while (next < answerCounts.size());

    for (SheetPage& page : pages)
        page.pageCount = static_cast<int>(pages.size());
    return pages;
}
