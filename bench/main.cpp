// The benchmarks of the core and the screens.
//
//   quorvane_bench [--bank LABEL=PROGRAM_FOLDER]... [Google Benchmark options]
//
// Every case that reads a bank runs once per --bank, named CASE/LABEL; it draws from the
// bank's group with the most question files.

#include "bench_banks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string_view>

namespace {

std::vector<BenchRegistration>& Registrations() {
    static std::vector<BenchRegistration> registrations;
    return registrations;
}

/// The subfolder of PROGRAM_FOLDER/Preguntas that holds the most files; empty when none.
std::string LargestGroup(const std::filesystem::path& programFolder) {
    std::string best;
    std::size_t bestCount = 0;
    std::error_code error;
    for (const auto& group :
         std::filesystem::directory_iterator(programFolder / "Preguntas", error)) {
        if (!group.is_directory(error))
            continue;
        std::size_t count = 0;
        for (const auto& file : std::filesystem::directory_iterator(group.path(), error))
            count += file.is_regular_file(error) ? 1 : 0;
        const std::string name = group.path().filename().string();
        if (count > bestCount || (count == bestCount && !best.empty() && name < best)) {
            best = name;
            bestCount = count;
        }
    }
    return best;
}

} // namespace

bool AddBenchRegistration(BenchRegistration registration) {
    Registrations().push_back(registration);
    return true;
}

int main(int argc, char** argv) {
    std::vector<BenchBank> banks;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--bank" && i + 1 < argc) {
            const std::string_view bankArgument = argv[++i];
            const auto equals = bankArgument.find('=');
            if (equals == std::string_view::npos) {
                std::cerr << "--bank wants LABEL=PROGRAM_FOLDER, got " << bankArgument << '\n';
                return 2;
            }
            BenchBank bank{std::string(bankArgument.substr(0, equals)),
                           std::filesystem::path(bankArgument.substr(equals + 1)),
                           {}};
            bank.group = LargestGroup(bank.programFolder);
            if (bank.group.empty()) {
                std::cerr << "No question group in " << bank.programFolder << '\n';
                return 2;
            }
            banks.push_back(std::move(bank));
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    rest.push_back(nullptr);

    for (BenchRegistration registration : Registrations())
        registration(banks);
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
