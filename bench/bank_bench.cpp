// The question bank: the distinct draw, the read of one question file and the build of a test.

#include "bench_banks.h"
#include "bench_fixture.h"

#include "bank/distinct_draw.h"
#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "bank/random_source.h"
#include "bank/test_assembly.h"
#include "bank/test_selection.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

/// A full order of n values: every slot of 0 to n - 1 drawn afresh until it is new.
void DistinctDrawFullOrder(benchmark::State& state, int n) {
    EngineRandomSource random(7);
    std::vector<int> slots(static_cast<std::size_t>(n));
    for (auto _ : state) {
        DistinctDraw(random, n, n - 1, slots);
        benchmark::DoNotOptimize(slots.data());
        benchmark::ClobberMemory();
    }
}

/// The first question file of the bank's group, read again and again from the page cache.
void ReadOneQuestionFile(benchmark::State& state, const BenchBank& bank) {
    const ProgramFolder folder(bank.programFolder);
    const QuestionFileList files = ListQuestionFiles(folder, bank.group);
    if (files.empty()) {
        state.SkipWithError("the group has no question files");
        return;
    }
    const auto path = folder.groupFolder(bank.group) / PathFromUtf8(files.front());
    std::size_t answers = 0;
    for (auto _ : state) {
        QuestionFileContent content = ReadQuestionFile(path);
        answers = content.answerLines.size();
        benchmark::DoNotOptimize(content);
    }
    state.counters["answers"] = static_cast<double>(answers);
}

/// "Inicio" without the screen: new picks, then every question file read and its answers put
/// in a drawn order. The file list is read once, as the test screen's load does.
void BuildTestOf256(benchmark::State& state, const BenchBank& bank) {
    const ProgramFolder folder(bank.programFolder);
    EngineRandomSource random(11);
    TestSelection selection{bank.group, 256};
    TestAssembly assembly(random, selection, folder.groupFolder(bank.group),
                          ListQuestionFiles(folder, bank.group));
    assembly.drawFirstPicks();
    std::vector<TestQuestion> test = assembly.BuildTest(); // the first build warms the cache
    for (auto _ : state) {
        test = assembly.BuildTest();
        benchmark::DoNotOptimize(test.data());
    }
    CountTestSize(state, test);
}

void Register(const std::vector<BenchBank>& banks) {
    benchmark::RegisterBenchmark("DistinctDraw/256", DistinctDrawFullOrder, 256);
    benchmark::RegisterBenchmark("DistinctDraw/10000", DistinctDrawFullOrder, 10000);
    for (const BenchBank& bank : banks) {
        benchmark::RegisterBenchmark(("ReadQuestionFile/" + bank.label).c_str(),
                                     ReadOneQuestionFile, bank);
        benchmark::RegisterBenchmark(("BuildTest/" + bank.label).c_str(), BuildTestOf256, bank)
            ->Unit(benchmark::kMillisecond);
    }
}

const bool registered = AddBenchRegistration(Register);

} // namespace
