#include "bank/test_versions.h"

#include "bank/answer_order.h"
#include "bank/distinct_draw.h"
#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "bank/test_assembly.h"
#include "bank/test_selection.h"

#include <algorithm>

namespace {

// The question with its answers put in a new order, pinned answers staying where they are.
TestQuestion shuffledAnswers(RandomSource& random, const TestQuestion& question) {
    const int count = int(std::min(question.answers.size(), std::size_t(MaxStoredAnswers)));
    TestQuestion shuffled = question;
    if (count == 0)
        return shuffled;
    AnswerOrder order{};
    DrawAnswerOrderKeepingPinned(random, count, question.pinned, order);
    shuffled.rightAnswer = -1;
    for (int j = 0; j < count; ++j) {
        const int from = order[std::size_t(j)];
        shuffled.answers[std::size_t(j)] = question.answers[std::size_t(from)];
        if (from == question.rightAnswer)
            shuffled.rightAnswer = j;
    }
    return shuffled;
}

} // namespace

SectionedTest BuildTestSections(RandomSource& random, const ProgramFolder& folder,
                                std::span<const SectionRequest> requests) {
    SectionedTest test;
    int number = 0;
    for (const SectionRequest& request : requests) {
        TestSelection selection;
        selection.SelectedGroup = request.group;
        selection.QuestionCount = request.questionCount;
        TestAssembly assembly(random, selection, folder.groupFolder(request.group),
                              ListQuestionFiles(folder, request.group));
        assembly.drawFirstPicks();
        TestSection section{request.group, assembly.BuildTest()};
        section.cutFiles = assembly.cutFiles();
        for (TestQuestion& question : section.questions)
            question.number = ++number;
        test.push_back(std::move(section));
    }
    return test;
}

std::vector<SectionedTest> DrawTestVersions(RandomSource& random, SectionedTest drawn,
                                            int versionCount) {
    versionCount = std::clamp(versionCount, 1, MaxTestVersions);
    std::vector<SectionedTest> versions;
    versions.reserve(std::size_t(versionCount));
    versions.push_back(std::move(drawn));
    const SectionedTest& first = versions.front();
    std::vector<int> order;
    for (int v = 1; v < versionCount; ++v) {
        SectionedTest version;
        int number = 0;
        for (const TestSection& section : first) {
            const int count = int(section.questions.size());
            order.assign(std::size_t(count), 0);
            DistinctDraw(random, count, count - 1, order);
            TestSection shuffled{section.heading, {}};
            shuffled.questions.reserve(std::size_t(count));
            for (int i = 0; i < count; ++i) {
                TestQuestion question =
                    shuffledAnswers(random, section.questions[std::size_t(order[std::size_t(i)])]);
                question.number = ++number;
                shuffled.questions.push_back(std::move(question));
            }
            version.push_back(std::move(shuffled));
        }
        versions.push_back(std::move(version));
    }
    return versions;
}

std::string VersionLetter(int version) {
    return std::string(1, char('A' + std::clamp(version, 0, MaxTestVersions - 1)));
}
