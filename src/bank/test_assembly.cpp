#include "bank/test_assembly.h"

#include "bank/answer_order.h"
#include "bank/program_folder.h"
#include "bank/random_source.h"
#include "bank/test_selection.h"

#include <algorithm>

TestAssembly::TestAssembly(RandomSource& random, TestSelection& selection,
                           std::filesystem::path groupFolder, QuestionFileList files)
    : m_random(random), m_selection(selection), m_groupFolder(std::move(groupFolder)),
      m_files(std::move(files)) {}

void TestAssembly::drawPicks() {
    DrawQuestionPicks(m_random, int(m_files.size()), m_selection.QuestionCount, m_picks);
    m_picksDrawnFor = m_selection.QuestionCount;
}

void TestAssembly::drawFirstPicks() {
    drawPicks();
}

std::optional<int> TestAssembly::drawReplacement(std::vector<char>& used) {
    const int m = int(m_files.size());
    if (std::find(used.begin(), used.end(), char(0)) == used.end())
        return std::nullopt;
    // As the distinct draw does: a value is drawn again until it lands on a file not used yet.
    for (;;) {
        const int x = int(double(m_random.next()) * double(m));
        if (x >= 0 && x < m && !used[std::size_t(x)]) {
            used[std::size_t(x)] = 1;
            return x;
        }
    }
}

std::vector<TestQuestion> TestAssembly::BuildTest() {
    std::vector<TestQuestion> test;
    test.reserve(std::size_t(std::max<int>(m_selection.QuestionCount, 0)));
    BuildTest([&test](TestQuestion&& question) { test.push_back(std::move(question)); });
    return test;
}

void TestAssembly::BuildTest(const std::function<void(TestQuestion&&)>& take) {
    // The picks drawn at load serve the first build while they cover QuestionCount; a count raised
    // meanwhile on the selection screen would otherwise reuse slots of no draw, or none at all.
    const bool picksCover = m_picksDrawnFor && m_selection.QuestionCount <= *m_picksDrawnFor;
    if (m_built || !picksCover)
        drawPicks();

    const int count = std::max<int>(m_selection.QuestionCount, 0);
    m_cutFiles.clear();
    m_severalRightFiles.clear();
    m_tooManyAnswersFiles.clear();
    m_fileWarnings.clear();
    const std::string group = Utf8FromPath(m_groupFolder.filename());
    // The files picked or tried in this build: a replacement is none of them.
    std::vector<char> used;
    int number = 0;
    for (int i = 0; i < count; ++i) {
        int pick = m_picks[std::size_t(i)];
        // Each answer is shown after a blank; the lines are read with it in front.
        QuestionFileContent content =
            ReadQuestionFile(m_groupFolder / PathFromUtf8(m_files[std::size_t(pick)]), " ");
        // A file that went or cannot be read gives no question; another takes its place.
        while (!content.opened) {
            m_fileWarnings.push_back(QuestionFileWarning{
                m_files[std::size_t(pick)], QuestionFileProblem::Unreadable, content.openError});
            if (used.empty()) {
                used.assign(m_files.size(), 0);
                for (int k = 0; k < count; ++k)
                    used[std::size_t(m_picks[std::size_t(k)])] = 1;
            }
            const std::optional<int> other = drawReplacement(used);
            if (!other)
                break;
            pick = *other;
            m_picks[std::size_t(i)] = pick;
            content =
                ReadQuestionFile(m_groupFolder / PathFromUtf8(m_files[std::size_t(pick)]), " ");
        }
        if (!content.opened)
            continue;
        const std::string& name = m_files[std::size_t(pick)];
        if (!content.hasQuestionLine)
            m_fileWarnings.push_back(
                QuestionFileWarning{name, QuestionFileProblem::NoQuestionLine, {}});
        else if (content.answerLineCount == 0)
            m_fileWarnings.push_back(QuestionFileWarning{name, QuestionFileProblem::NoAnswers, {}});
        TestQuestion question;
        question.number = ++number;
        question.file = group + "/" + name;
        if (content.cut)
            m_cutFiles.push_back(name);
        if (content.answerLineCount > MaxStoredAnswers)
            m_tooManyAnswersFiles.push_back(name);
        question.text = std::move(content.questionText);
        const int stored = int(content.answerLines.size());
        if (stored > 0) {
            // A line that begins with "!" keeps its place; the others are shuffled around it.
            // The right answer is the line marked "*", else the first.
            const AnswerMarks marks = TakeAnswerMarks(content.answerLines, 1);
            if (marks.rightMarks > 1)
                m_severalRightFiles.push_back(name);
            const std::vector<bool>& pinned = marks.pinned;
            DrawAnswerOrderKeepingPinned(m_random, stored, pinned, m_answerOrder);
            question.answers.reserve(std::size_t(stored));
            // The order is a permutation, so each line is taken once and can be moved.
            for (int j = 0; j < stored; ++j) {
                const int line = m_answerOrder[std::size_t(j)];
                question.answers.push_back(std::move(content.answerLines[std::size_t(line)]));
                if (line == marks.rightLine)
                    question.rightAnswer = j;
            }
            if (std::find(pinned.begin(), pinned.end(), true) != pinned.end())
                question.pinned = pinned; // pinned places are the same in file and display order
        }
        take(std::move(question));
    }
    m_built = true;
}
