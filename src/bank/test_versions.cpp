#include "bank/test_versions.h"

#include "bank/answer_order.h"
#include "bank/distinct_draw.h"
#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "bank/test_assembly.h"
#include "bank/test_selection.h"
#include "text/text_encoding.h"

#include <algorithm>

namespace {

// The question with its answers put in a new order, pinned answers staying where they are;
// the order taken is added to `layout`.
TestQuestion shuffledAnswers(RandomSource& random, const TestQuestion& question,
                             std::vector<int>& layout) {
    const int count = int(std::min(question.answers.size(), std::size_t(MaxStoredAnswers)));
    TestQuestion shuffled = question;
    if (count == 0)
        return shuffled;
    AnswerOrder order{};
    DrawAnswerOrderKeepingPinned(random, count, question.pinned, order);
    shuffled.rightAnswer = -1;
    for (int j = 0; j < count; ++j) {
        const int from = order[std::size_t(j)];
        layout.push_back(from);
        shuffled.answers[std::size_t(j)] = question.answers[std::size_t(from)];
        if (from == question.rightAnswer)
            shuffled.rightAnswer = j;
    }
    return shuffled;
}

// How many different versions the test allows (its question orders within the sections times
// the orders of every question's free answers), counted up to `enough`.
long long arrangementsUpTo(const SectionedTest& test, long long enough) {
    long long count = 1;
    const auto times = [&](long long n) {
        for (long long k = 2; k <= n && count < enough; ++k)
            count *= k;
    };
    for (const TestSection& section : test) {
        times(static_cast<long long>(section.questions.size()));
        for (const TestQuestion& question : section.questions) {
            long long free = 0;
            const std::size_t answers =
                std::min(question.answers.size(), std::size_t(MaxStoredAnswers));
            for (std::size_t j = 0; j < answers; ++j)
                free += question.isPinned(j) ? 0 : 1;
            times(free);
        }
    }
    return std::min(count, enough);
}

// One further version of `first`, and its layout: which question of `first` stands where, and
// the order of its answers.
SectionedTest drawVersion(RandomSource& random, const SectionedTest& first,
                          std::vector<int>& layout) {
    SectionedTest version;
    std::vector<int> order;
    int number = 0;
    layout.clear();
    for (const TestSection& section : first) {
        const int count = int(section.questions.size());
        order.assign(std::size_t(count), 0);
        DistinctDraw(random, count, count - 1, order);
        TestSection shuffled{section.heading, {}};
        shuffled.questions.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const int from = order[std::size_t(i)];
            layout.push_back(from);
            TestQuestion question =
                shuffledAnswers(random, section.questions[std::size_t(from)], layout);
            question.number = ++number;
            shuffled.questions.push_back(std::move(question));
        }
        version.push_back(std::move(shuffled));
    }
    return version;
}

// The layout of a test as it stands: every question and answer in its own place.
std::vector<int> layoutAsDrawn(const SectionedTest& test) {
    std::vector<int> layout;
    for (const TestSection& section : test)
        for (std::size_t i = 0; i < section.questions.size(); ++i) {
            layout.push_back(int(i));
            const std::size_t answers =
                std::min(section.questions[i].answers.size(), std::size_t(MaxStoredAnswers));
            for (std::size_t j = 0; j < answers; ++j)
                layout.push_back(int(j));
        }
    return layout;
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
        // The heading is text: a folder named in Windows-1252 bytes reads as it is shown.
        TestSection section{DecodeText(request.group), assembly.BuildTest()};
        section.listedFiles = assembly.files().size();
        section.cutFiles = assembly.cutFiles();
        section.severalRightFiles = assembly.severalRightFiles();
        section.tooManyAnswersFiles = assembly.tooManyAnswersFiles();
        section.fileWarnings = assembly.fileWarnings();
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
    // A version like an earlier one is drawn again, as long as the test allows that many
    // different versions; beyond that (a test of one question of two answers) they repeat.
    const long long different = DifferentVersionsUpTo(first, versionCount);
    std::vector<std::vector<int>> layouts{layoutAsDrawn(first)};
    std::vector<int> layout;
    for (int v = 1; v < versionCount; ++v) {
        SectionedTest version = drawVersion(random, first, layout);
        while (v < different && std::find(layouts.begin(), layouts.end(), layout) != layouts.end())
            version = drawVersion(random, first, layout);
        layouts.push_back(layout);
        versions.push_back(std::move(version));
    }
    return versions;
}

long long DifferentVersionsUpTo(const SectionedTest& test, long long enough) {
    return arrangementsUpTo(test, enough);
}

std::string VersionLetter(int version) {
    return std::string(1, char('A' + std::clamp(version, 0, MaxTestVersions - 1)));
}
