#pragma once

#include "distinct_draw.h"
#include "question_bank.h"
#include "test_question.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class RandomSource;
struct TestSelection;

/// The test of one load of the test screen: the question file list read at load, the picks,
/// and whether a test has been built since.
class TestAssembly {
public:
    TestAssembly(RandomSource& random, TestSelection& selection, std::filesystem::path groupFolder,
                 QuestionFileList files);

    /// The draw of the first test's picks, made when the test screen loads. May lower
    /// QuestionCount to the number of files.
    void drawFirstPicks();

    /// Builds a test of QuestionCount questions; a build after the first draws new picks first.
    /// The caller replaces every row it shows with the questions returned.
    /// Random values are taken in this order: the new picks (a rebuild only), then one answer
    /// order per question, in question order, none for a question without answers.
    /// A first build whose QuestionCount has grown since the first draw (or that had no first
    /// draw) draws its picks anew, so that every question comes from a different file.
    /// A file that cannot be read (gone since the listing, unreadable, no longer a regular file)
    /// is left out: another file of the group that is neither picked nor tried is drawn in its
    /// place (one random value per attempt, until one lands on such a file, before that
    /// question's answer order), and when none is left the test is a question shorter; the
    /// numbers run on without a gap. A question with more than 26 answer lines shows its first
    /// 26, in a drawn order.
    std::vector<TestQuestion> BuildTest();

    /// The same build, each question handed to `take` as soon as it is read, in order, so that
    /// a caller that uses each one at once never holds the whole test.
    void BuildTest(const std::function<void(TestQuestion&&)>& take);

    bool TestBuilt() const { return m_built; }
    const QuestionFileList& files() const { return m_files; }

    /// The files of the last build whose text was cut to the reading limits (names as in
    /// files(), in question order); the questions hold what was read of them.
    const QuestionFileList& cutFiles() const { return m_cutFiles; }
    /// The files of the last build with more than one answer marked "*" (the first is taken as
    /// the right one), in question order.
    const QuestionFileList& severalRightFiles() const { return m_severalRightFiles; }
    /// The files of the last build with more than 26 answer lines (the rest are left out), in
    /// question order.
    const QuestionFileList& tooManyAnswersFiles() const { return m_tooManyAnswersFiles; }

    /// The files of the last build that were left out (Unreadable) or that have no question line
    /// or no answers, in the order they were drawn.
    const std::vector<QuestionFileWarning>& fileWarnings() const { return m_fileWarnings; }

private:
    RandomSource& m_random;
    TestSelection& m_selection;
    std::filesystem::path m_groupFolder;
    QuestionFileList m_files;
    QuestionFileList m_cutFiles;
    QuestionFileList m_severalRightFiles;
    QuestionFileList m_tooManyAnswersFiles;
    std::vector<QuestionFileWarning> m_fileWarnings;
    QuestionPicks m_picks;
    AnswerOrder m_answerOrder{};
    std::optional<std::int16_t> m_picksDrawnFor; // the count the picks were last drawn for
    bool m_built = false;

    void drawPicks();
    std::optional<int> drawReplacement(std::vector<char>& used);
};
