#pragma once

#include <filesystem>
#include <string>
#include <vector>

/// A program folder that the benchmarks run on, and the group they draw from.
struct BenchBank {
    std::string label; ///< "sample", "large": the last part of each case's name
    std::filesystem::path programFolder;
    std::string group; ///< the group with the most question files
};

/// Registers a file's cases for the banks given on the command line. Called once, after the
/// command line is read and before the benchmarks run.
using BenchRegistration = void (*)(const std::vector<BenchBank>& banks);

/// Adds a registration; used from a static initialiser in each case file. Returns true.
bool AddBenchRegistration(BenchRegistration registration);
