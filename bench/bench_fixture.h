#pragma once

#include "bank/test_question.h"
#include "bench_banks.h"

#include <vector>

/// The test that "Inicio" builds on a bank: up to 256 questions of its largest group, drawn
/// from a fixed seed.
std::vector<TestQuestion> BuildBenchTest(const BenchBank& bank);

/// Sets the "questions" and "answers_each" counters of a case from the test it works on.
namespace benchmark {
class State;
}
void CountTestSize(benchmark::State& state, const std::vector<TestQuestion>& test);
