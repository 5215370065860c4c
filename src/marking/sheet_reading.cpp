#include "marking/sheet_reading.h"

#include "marking/exam_record.h"
#include "marking/page_reading.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <map>

char QuestionRead::answer() const {
    if (!doubtful.empty() || voidDoubtful)
        return '?';
    if (voided || filled.empty())
        return ' ';
    return filled.size() == 1 ? filled[0] : '*';
}

bool PageRead::doubtful() const {
    for (const QuestionRead& q : questions)
        if (q.answer() == '?')
            return true;
    return number.find_first_of("?_") != std::string::npos;
}

void CallPage(PageRead& read, const std::vector<double>& circles, const std::vector<double>& digits,
              const std::vector<double>& voids, double printedInk,
              const std::vector<InkPieces>& circlePieces,
              const std::vector<InkPieces>& digitPieces) {
    const SheetPage& page = read.record->pages[std::size_t(read.layout)];
    std::vector<double> all(circles);
    all.insert(all.end(), digits.begin(), digits.end());
    const InkLevels levels = PageInkLevels(all, printedInk);

    const auto call = [&](std::vector<CircleCall>& calls, const std::vector<double>& darkness,
                          const std::vector<InkPieces>& pieces) {
        calls.clear();
        for (std::size_t k = 0; k < darkness.size(); ++k) {
            calls.push_back(CallCircle(darkness[k], levels));
            if (k < pieces.size())
                calls.back().ink = pieces[k];
        }
    };
    call(read.circles, circles, circlePieces);
    call(read.digits, digits, digitPieces);
    read.voids.clear();
    for (double d : voids)
        read.voids.push_back(CallCircle(d, levels));

    // Each question's circles, and each digit's, as one row where the student marks once.
    std::map<int, std::vector<CircleCall*>> answerRows, digitRows;
    for (std::size_t k = 0; k < page.circles.size() && k < read.circles.size(); ++k)
        answerRows[page.circles[k].question].push_back(&read.circles[k]);
    for (std::size_t k = 0; k < page.digits.size() && k < read.digits.size(); ++k)
        digitRows[page.digits[k].digit].push_back(&read.digits[k]);
    for (auto& [question, row] : answerRows)
        CallRow(row, levels);
    for (auto& [digit, row] : digitRows)
        CallRow(row, levels);

    read.questions.clear();
    for (std::size_t r = 0; r < page.rows.size(); ++r) {
        QuestionRead q;
        q.question = page.rows[r].question;
        if (r < read.voids.size()) {
            q.voided = read.voids[r].call == MarkCall::Filled;
            q.voidDoubtful = read.voids[r].call == MarkCall::Doubtful;
        }
        read.questions.push_back(q);
    }
    for (std::size_t k = 0; k < page.circles.size() && k < read.circles.size(); ++k) {
        const AnswerCircle& circle = page.circles[k];
        auto row =
            std::find_if(read.questions.begin(), read.questions.end(),
                         [&](const QuestionRead& q) { return q.question == circle.question; });
        if (row == read.questions.end())
            continue;
        if (read.circles[k].call == MarkCall::Filled)
            row->filled += circle.letter;
        else if (read.circles[k].call == MarkCall::Doubtful)
            row->doubtful += circle.letter;
    }
    // Two letters surely filled make the row a multiple mark whatever else is in it; a void
    // box that is surely filled voids it.
    for (QuestionRead& q : read.questions) {
        if (q.filled.size() >= 2 && !q.voidDoubtful)
            q.doubtful.clear();
        if (q.voided)
            q.doubtful.clear();
    }

    read.number.clear();
    int digitCount = 0;
    for (const DigitCircle& circle : page.digits)
        digitCount = std::max(digitCount, circle.digit);
    if (digitCount > 0) {
        std::vector<std::string> filled(static_cast<std::size_t>(digitCount));
        std::vector<std::string> doubtful(static_cast<std::size_t>(digitCount));
        for (std::size_t k = 0; k < page.digits.size() && k < read.digits.size(); ++k) {
            const DigitCircle& circle = page.digits[k];
            const char value = char('0' + circle.value);
            if (read.digits[k].call == MarkCall::Filled)
                filled[std::size_t(circle.digit - 1)] += value;
            else if (read.digits[k].call == MarkCall::Doubtful)
                doubtful[std::size_t(circle.digit - 1)] += value;
        }
        for (int d = 0; d < digitCount; ++d) {
            const std::string& f = filled[std::size_t(d)];
            const std::string& u = doubtful[std::size_t(d)];
            if (f.size() == 1 && u.empty())
                read.number += f;
            else if (f.empty() && u.empty())
                read.number += '_';
            else
                read.number += '?';
        }
    }
}

PageRead ReadSheetImage(const cv::Mat& grey, const RecordLookup& records) {
    PageRead read;
    read.imageWidth = grey.cols;
    read.imageHeight = grey.rows;
    const std::optional<CodeSighting> sighting = FindSheetCode(grey);
    if (!sighting) {
        if (LooksBlank(grey)) {
            read.problem = PageProblem::Blank;
            read.why = "página en blanco";
        } else {
            read.problem = PageProblem::NoCode;
            read.why = "no se lee el código QR";
        }
        return read;
    }
    read.code = ReadSheetCode(sighting->text);
    if (!read.code) {
        read.problem = PageProblem::NotASheet;
        read.why = "el código QR no es de una hoja de respuestas";
        return read;
    }
    read.record = records ? records(read.code->exam) : nullptr;
    if (!read.record) {
        read.problem = PageProblem::OtherExam;
        read.why = "hoja de otro examen (" + read.code->exam + ")";
        return read;
    }
    for (std::size_t k = 0; k < read.record->pages.size(); ++k) {
        const SheetPage& page = read.record->pages[k];
        if (page.version == read.code->version && page.page == read.code->page &&
            page.student == read.code->student) {
            read.layout = static_cast<int>(k);
            break;
        }
    }
    if (read.layout < 0) {
        read.problem = PageProblem::UnknownPage;
        read.why = "el registro del examen no tiene esta página (versión " + read.code->version +
                   ", página " + std::to_string(read.code->page) + ")";
        return read;
    }
    const SheetPage& page = read.record->pages[std::size_t(read.layout)];
    const PageMeasure measure = MeasureSheetPage(grey, *sighting, page);
    if (!measure.measured()) {
        read.problem = PageProblem::MarksNotFound;
        read.why = measure.failure;
        return read;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            read.toImage[std::size_t(3 * r + c)] = measure.toImage(r, c);
    CallPage(read, measure.circles, measure.digits, measure.voids, measure.ink,
             measure.circlePieces, measure.digitPieces);
    return read;
}
