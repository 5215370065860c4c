#include "bench_fixture.h"

#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "bank/random_source.h"
#include "bank/test_assembly.h"
#include "bank/test_selection.h"

#include <benchmark/benchmark.h>

#include <algorithm>

std::vector<TestQuestion> BuildBenchTest(const BenchBank& bank) {
    const ProgramFolder folder(bank.programFolder);
    EngineRandomSource random(20240901);
    TestSelection selection{bank.group, 256};
    TestAssembly assembly(random, selection, folder.groupFolder(bank.group),
                          ListQuestionFiles(folder, bank.group));
    assembly.drawFirstPicks();
    return assembly.BuildTest();
}

void CountTestSize(benchmark::State& state, const std::vector<TestQuestion>& test) {
    std::size_t answers = 0;
    for (const TestQuestion& question : test)
        answers = std::max(answers, question.answers.size());
    state.counters["questions"] = static_cast<double>(test.size());
    state.counters["answers_each"] = static_cast<double>(answers);
}
