#pragma once

#include <cstddef>
#include <string>
#include <system_error>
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
    /// The question file it was read from, as its group's folder and its name
    /// ("Historia/003.txt"); empty when not known.
    std::string file{};

    bool isPinned(std::size_t place) const { return place < pinned.size() && pinned[place]; }
};

/// What was wrong with a question file drawn for a test.
enum class QuestionFileProblem {
    Unreadable,     ///< missing, unreadable or no regular file: left out of the test
    NoQuestionLine, ///< fewer than three lines, so no question and no answers; still in the test
    NoAnswers,      ///< a question without answers; still in the test
};

/// One question file of a build that the teacher should hear of.
struct QuestionFileWarning {
    std::string file; ///< the name as in the group's listing
    QuestionFileProblem problem = QuestionFileProblem::Unreadable;
    std::error_code cause{}; ///< Unreadable: the system's reason (EISDIR for a folder, EINVAL
                             ///< for another file that is no regular file)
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
    /// The files left out or short, in the order they were drawn (TestAssembly::fileWarnings).
    std::vector<QuestionFileWarning> fileWarnings{};
    /// The number of question files the group listed when the section was drawn.
    std::size_t listedFiles = 0;
};

/// A whole test, one section or several, in order; the numbers run on across the sections.
using SectionedTest = std::vector<TestSection>;
