#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RecordVersion;

/// How a sheet is scored: +1 a right answer, minus the penalty a wrong one, 0 a blank.
struct ScoringRules {
    double penalty = 0;            ///< taken for a wrong answer (--descuento N)
    bool penaltyByAnswers = false; ///< --descuento 1/(n-1): 1/(n-1) for a question of n answers
    bool multipleWrong = false;    ///< --multiple error: several marks count as a wrong answer
    bool floorAtZero = false;      ///< --minimo-cero
};

/// A `--descuento` value: a number from 0 to 10 with a point or a comma ("0.25", "0,25",
/// "1/3"), or "1/(n-1)". Nothing for anything else.
std::optional<ScoringRules> ParsePenalty(std::string_view text, ScoringRules rules = {});

/// What became of one question of a sheet.
enum class Outcome { Right, Wrong, Blank, Multiple, Doubtful, Unscored };

struct ScoredQuestion {
    int number = 0;
    char answer = ' ';    ///< a letter, ' ' blank, '*' several, '?' doubtful or not read
    bool decided = false; ///< the teacher's decision, not the reading
    Outcome outcome = Outcome::Blank;
    double points = 0;
};

struct SheetScore {
    std::vector<ScoredQuestion> questions;
    int right = 0;
    int wrong = 0;
    int blank = 0; ///< blanks and voided rows, and several marks unless they count wrong
    int doubtful = 0;
    double points = 0;
    double mark = 0; ///< out of 10, to two decimals
};

/// Scores the answers of a version's questions (`answers[i]` for question i + 1; missing ones
/// are doubtful). A question whose right letter is not known is not scored and does not count
/// towards the mark; a doubtful one scores 0 until the teacher decides it. The mark is the
/// points over the scored questions, out of 10, rounded to two decimals; with floorAtZero
/// never below 0.
SheetScore ScoreSheet(const RecordVersion& version, std::string_view answers,
                      const ScoringRules& rules);

/// A number as a Spanish spreadsheet writes it: decimal comma, at most two decimals, no
/// trailing zeros ("6,5", "7", "-0,25").
std::string SpanishNumber(double value);
