#pragma once

#include <string>
#include <vector>

/// One question as the interchange formats carry it, in the program's terms: a text on one line
/// and its answers, the right one first.
struct InterchangeQuestion {
    std::string name;                 ///< title or name in the source; empty when it has none
    std::string text;                 ///< on one line, never empty
    std::vector<std::string> answers; ///< the right one first; at least two, at most 26
    long line = 0;                    ///< where it starts in the source, from 1
    int ordinal = 0;                  ///< its number among the source's questions, from 1
};

/// A question of the source that was left out, or imported with something left out of it.
struct SourceNotice {
    long line = 0;      ///< where it starts in the source, from 1; 0 for the source as a whole
    std::string name;   ///< its name in the source, when it has one
    std::string reason; ///< in Spanish, starting in lower case
};

/// What a reader found in one source.
struct ReadQuestionsResult {
    std::vector<InterchangeQuestion> questions; ///< in source order
    std::vector<SourceNotice> skipped;          ///< questions left out, in source order
    std::vector<SourceNotice> warnings;         ///< questions taken with a part left out
    std::string error; ///< when not empty, the source as a whole could not be read (Spanish)
};
