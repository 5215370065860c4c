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

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

/// A program folder with one group of `count` empty question files, made under the temporary
/// folder on first use and removed at exit.
class ManyFilesBank {
public:
    explicit ManyFilesBank(int count) {
        char pattern[] = "/tmp/quorvane-bench-listing-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        m_root = pattern;
        const std::filesystem::path group = m_root / "Preguntas" / "Muchas";
        std::filesystem::create_directories(group);
        char name[32];
        for (int k = 0; k < count; ++k) {
            std::snprintf(name, sizeof name, "pregunta%06d.txt", k);
            const int fd = ::open((group / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    }
    ~ManyFilesBank() {
        std::error_code ec;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ec);
    }
    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

/// The listing of a group of 100,000 files, warm: the test screen's load and the exam maker
/// list a group so.
void ListGroupOf100000Files(benchmark::State& state) {
    static const ManyFilesBank bank(100000);
    if (bank.root().empty()) {
        state.SkipWithError("cannot make the folder");
        return;
    }
    const ProgramFolder folder(bank.root());
    std::size_t listed = ListQuestionFiles(folder, "Muchas").size(); // warms the cache
    for (auto _ : state) {
        QuestionFileList files = ListQuestionFiles(folder, "Muchas");
        listed = files.size();
        benchmark::DoNotOptimize(files.data());
    }
    state.counters["files"] = static_cast<double>(listed);
}

void Register(const std::vector<BenchBank>& banks) {
    benchmark::RegisterBenchmark("ListQuestionFiles/100000", ListGroupOf100000Files)
        ->Unit(benchmark::kMillisecond);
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
