#include "marking/support/test_exam.h"

#include "marking/sheet_code.h"

#include <algorithm>

ExamRecord MakeTestRecord(const TestExamShape& shape, unsigned seed) {
    std::mt19937 random(seed);
    ExamRecord record;
    record.exam = "5eed" + std::to_string(1000 + seed % 9000) + "c0ffee";
    std::transform(record.exam.begin(), record.exam.end(), record.exam.begin(),
                   [](char c) { return c >= '0' && c <= '9' ? c : char('a' + (c - 'a') % 6); });
    record.title = "Examen de prueba";
    record.paper = shape.paper;
    SheetOptions options;
    options.paper = shape.paper;
    options.studentDigits = shape.studentDigits;
    options.personal = !shape.students.empty();
    for (const std::string& letter : shape.versions) {
        RecordVersion version;
        version.letter = letter;
        for (std::size_t q = 0; q < shape.answerCounts.size(); ++q) {
            RecordQuestion question;
            question.number = static_cast<int>(q + 1);
            question.file = "Prueba/" + std::to_string(q + 1) + ".txt";
            for (int k = 0; k < shape.answerCounts[q]; ++k)
                question.letters += AnswerLetter(k);
            question.right = AnswerLetter(
                std::uniform_int_distribution<int>(0, shape.answerCounts[q] - 1)(random));
            version.questions.push_back(question);
        }
        record.versions.push_back(version);
        if (shape.students.empty()) {
            for (SheetPage& page : LaySheetPages(options, shape.answerCounts, letter))
                record.pages.push_back(std::move(page));
        } else {
            for (const auto& [number, name] : shape.students)
                for (SheetPage& page :
                     LaySheetPages(options, shape.answerCounts, letter, number, name))
                    record.pages.push_back(std::move(page));
        }
    }
    return record;
}

namespace {

PenStroke drawStroke(const PenHabits& habits, std::mt19937& random) {
    std::vector<PenStroke> kinds;
    std::vector<double> weights;
    for (const auto& [kind, weight] : habits.strokes) {
        kinds.push_back(kind);
        weights.push_back(weight);
    }
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    return kinds[pick(random)];
}

} // namespace

PlannedSheet PlanSheet(const ExamRecord& record, const std::string& version,
                       const std::optional<std::string>& student, const std::string& number,
                       const PenHabits& habits, std::mt19937& random) {
    PlannedSheet sheet;
    sheet.version = version;
    sheet.student = student;
    const RecordVersion* questions = record.version(version);
    for (std::size_t k = 0; k < record.pages.size(); ++k)
        if (record.pages[k].version == version && record.pages[k].student == student)
            sheet.layouts.push_back(static_cast<int>(k));
    sheet.pages.resize(sheet.layouts.size());
    sheet.litter.resize(sheet.layouts.size());
    const bool blue = std::bernoulli_distribution(0.7)(random);
    const auto pageOf = [&](int question) -> std::size_t {
        for (std::size_t p = 0; p < sheet.layouts.size(); ++p)
            for (const QuestionRow& row : record.pages[std::size_t(sheet.layouts[p])].rows)
                if (row.question == question)
                    return p;
        return 0;
    };
    const auto mark = [&](PenMark::Target target, int question, char letter, int value) {
        PenMark m;
        m.target = target;
        m.question = question;
        m.letter = letter;
        m.value = value;
        m.stroke = drawStroke(habits, random);
        m.blue = blue;
        return m;
    };
    for (const RecordQuestion& q : questions->questions) {
        const int n = static_cast<int>(q.letters.size());
        std::vector<PenMark>& marks = sheet.pages[pageOf(q.number)];
        const double roll = std::uniform_real_distribution<double>(0, 1)(random);
        const char chosen =
            q.letters[std::size_t(std::uniform_int_distribution<int>(0, n - 1)(random))];
        if (roll < habits.blank) {
            sheet.answers += ' ';
        } else if (roll < habits.blank + habits.multiple && n >= 2) {
            char other = chosen;
            while (other == chosen)
                other =
                    q.letters[std::size_t(std::uniform_int_distribution<int>(0, n - 1)(random))];
            marks.push_back(mark(PenMark::Target::Answer, q.number, chosen, 0));
            marks.push_back(mark(PenMark::Target::Answer, q.number, other, 0));
            sheet.answers += '*';
        } else if (roll < habits.blank + habits.multiple + habits.voided) {
            marks.push_back(mark(PenMark::Target::Answer, q.number, chosen, 0));
            PenMark voidMark = mark(PenMark::Target::VoidBox, q.number, 'a', 0);
            voidMark.stroke = PenStroke::Full;
            marks.push_back(voidMark);
            sheet.answers += ' ';
        } else {
            marks.push_back(mark(PenMark::Target::Answer, q.number, chosen, 0));
            sheet.answers += chosen;
        }
    }
    if (!student && !sheet.pages.empty()) {
        sheet.number = number;
        for (std::size_t d = 0; d < number.size(); ++d)
            sheet.pages[0].push_back(
                mark(PenMark::Target::Digit, static_cast<int>(d + 1), 'a', number[d] - '0'));
    }
    for (PageLitter& litter : sheet.litter) {
        // A Poisson draw needs a mean above 0: habits without stray dots have none.
        litter.strayDots = habits.strayDots > 0
                               ? std::poisson_distribution<int>(habits.strayDots)(random)
                               : 0;
        litter.crossedOutWord = std::bernoulli_distribution(habits.crossedOutWord)(random);
    }
    if (!sheet.litter.empty() && !student)
        sheet.litter[0].name = "Ana García";
    return sheet;
}

std::string CodeTextOf(const ExamRecord& record, const SheetPage& page) {
    return SheetCodeText(
        SheetCode{record.exam, page.version, page.page, page.pageCount, page.student});
}

std::vector<std::string> ScanPlannedSheet(const ExamRecord& record, const PlannedSheet& sheet,
                                          const ScanConditions& conditions, std::mt19937& random) {
    std::vector<std::string> scans;
    for (std::size_t p = 0; p < sheet.layouts.size(); ++p) {
        const SheetPage& page = record.pages[std::size_t(sheet.layouts[p])];
        const cv::Mat drawn =
            DrawSheetPage(page, record.paper, CodeTextOf(record, page), sheet.pages[p],
                          sheet.litter[p], conditions.dpi, random);
        scans.push_back(EncodeScan(ScanPage(drawn, record.paper, conditions, random), conditions));
    }
    return scans;
}
