#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

/// One question of a built test, as the question view shows it and the composer reads it.
struct TestQuestion {
    TestQuestion() = default;
    TestQuestion(int number, std::string text, std::vector<std::string> answers,
                 int rightAnswer = -1, std::vector<bool> pinned = {})
        : number(number), text(std::move(text)), answers(std::move(answers)),
          rightAnswer(rightAnswer), pinned(std::move(pinned)) {}

    /// 1-based position in the test.
    int number = 0;
    /// The question text (as edited, when read back from a view).
    std::string text;
    /// Display order; each item is " " + the answer line (without its leading "!" when pinned);
    /// at most 26.
    std::vector<std::string> answers;
    /// The place in `answers` of the question's right answer: the file's answer line marked "*",
    /// else its first answer line; -1 when the question has no answers or the place is not known.
    int rightAnswer = -1;
    /// Which places of `answers` hold a pinned answer (its line began with "!"), which keeps its
    /// place whenever the answers are shuffled. Empty, or shorter than `answers`: the places
    /// beyond it are not pinned.
    std::vector<bool> pinned;

    bool isPinned(std::size_t place) const { return place < pinned.size() && pinned[place]; }
};

/// The questions drawn from one group, under a heading with the group's name.
struct TestSection {
    /// The heading line; empty for a test of a single group, which has none.
    std::string heading;
    std::vector<TestQuestion> questions;
    /// The files whose text was cut to the reading limits (names as in the group's listing).
    std::vector<std::string> cutFiles{};
    /// The files with more than one answer marked "*" (the first is the right one).
    std::vector<std::string> severalRightFiles{};
    /// The files with more than 26 answer lines (the rest are left out).
    std::vector<std::string> tooManyAnswersFiles{};
};

/// A whole test, one section or several, in order; the numbers run on across the sections.
using SectionedTest = std::vector<TestSection>;
