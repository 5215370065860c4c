#pragma once

#include "distinct_draw.h"
#include "question_bank.h"
#include "test_question.h"

#include <filesystem>
#include <vector>

class RandomSource;
struct TestSelection;

/// The test of one load of the test screen: the question file list read at load, the picks,
/// and whether a test has been built since.
class TestAssembly {
public:
    TestAssembly(RandomSource& random, TestSelection& selection,
                 std::filesystem::path groupFolder, QuestionFileList files);

    /// The draw of the first test's picks, made when the test screen loads.
    void drawFirstPicks();

    /// Builds a test of QuestionCount questions; a build after the first draws new picks first.
    /// The caller replaces every row it shows with the questions returned.
    std::vector<TestQuestion> BuildTest();

    bool TestBuilt() const { return m_built; }
    const QuestionFileList& files() const { return m_files; }

private:
    RandomSource& m_random;
    TestSelection& m_selection;
    std::filesystem::path m_groupFolder;
    QuestionFileList m_files;
    QuestionPicks m_picks;
    AnswerOrder m_answerOrder{};
    bool m_built = false;
};
