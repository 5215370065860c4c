#include "marking/scoring.h"

#include "marking/exam_record.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

std::optional<double> decimal(std::string_view text) {
    std::string copy(text);
    for (char& c : copy)
        if (c == ',')
            c = '.';
    if (copy.empty() || copy.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    if (ec != std::errc() || end != copy.data() + copy.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<ScoringRules> ParsePenalty(std::string_view text, ScoringRules rules) {
    rules.penaltyByAnswers = false;
    if (text == "1/(n-1)") {
        rules.penaltyByAnswers = true;
        rules.penalty = 0;
        return rules;
    }
    std::optional<double> value;
    if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
        const std::optional<double> top = decimal(text.substr(0, slash));
        const std::optional<double> bottom = decimal(text.substr(slash + 1));
        if (top && bottom && *bottom > 0)
            value = *top / *bottom;
    } else {
        value = decimal(text);
    }
    if (!value || *value < 0 || *value > 10)
        return std::nullopt;
    rules.penalty = *value;
    return rules;
}

SheetScore ScoreSheet(const RecordVersion& version, std::string_view answers,
                      const ScoringRules& rules) {
    SheetScore score;
    int scored = 0;
    for (std::size_t i = 0; i < version.questions.size(); ++i) {
        const RecordQuestion& question = version.questions[i];
        ScoredQuestion q;
        q.number = question.number;
        q.answer = i < answers.size() ? answers[i] : '?';
        const double penalty =
            rules.penaltyByAnswers
                ? (question.letters.size() >= 2 ? 1.0 / double(question.letters.size() - 1) : 0)
                : rules.penalty;
        if (!question.right) {
            q.outcome = Outcome::Unscored;
        } else if (q.answer == '?') {
            q.outcome = Outcome::Doubtful;
            ++score.doubtful;
        } else if (q.answer == ' ') {
            q.outcome = Outcome::Blank;
            ++score.blank;
        } else if (q.answer == '*') {
            q.outcome = Outcome::Multiple;
            if (rules.multipleWrong) {
                q.points = -penalty;
                ++score.wrong;
            } else {
                ++score.blank;
            }
        } else if (q.answer == *question.right) {
            q.outcome = Outcome::Right;
            q.points = 1;
            ++score.right;
        } else {
            q.outcome = Outcome::Wrong;
            q.points = -penalty;
            ++score.wrong;
        }
        if (question.right)
            ++scored;
        score.points += q.points;
        score.questions.push_back(q);
    }
    score.points = std::round(score.points * 1e6) / 1e6;
    if (rules.floorAtZero && score.points < 0)
        score.points = 0;
    score.mark = scored > 0 ? std::round(1000.0 * score.points / scored) / 100 : 0;
    if (rules.floorAtZero && score.mark < 0)
        score.mark = 0;
    return score;
}

std::string SpanishNumber(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", std::round(value * 100) / 100);
    std::string text(buffer);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    if (text == "-0")
        text = "0";
    for (char& c : text)
        if (c == '.')
            c = ',';
    return text;
}
