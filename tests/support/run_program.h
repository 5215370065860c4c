#pragma once

#include <filesystem>
#include <string>
#include <vector>

/// How a program run by a test ended.
struct FinishedProgram {
    int status = -1; ///< the exit status; -1 when it did not start or did not exit
    std::string out; ///< all it wrote to standard output
    std::string err; ///< all it wrote to standard error
};

/// Runs a program with these arguments (no shell), standard input from /dev/null, and waits for
/// it. Its outputs go through two files in `scratch`, removed afterwards. POSIX only.
FinishedProgram RunProgram(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::filesystem::path& scratch);
