// Times whole processes side by side: every round runs each command once, in an order that
// rotates from round to round, so that a slow spell of the machine falls on all of them alike.
//
//   quorvane_bench_processes ROUNDS COMMAND_FILE
//
// COMMAND_FILE holds one command a line: NAME, the number of runs wanted (at most ROUNDS; a
// slow command runs in the first rounds only), then the program and its arguments, separated
// by TABs. Each command runs once first, untimed, to warm the caches. Prints one JSON object a
// line: {"name": ..., "runs": N, "median_ms": ..., "min_ms": ..., "max_rss_kib": ...}, the peak
// memory being the largest resident set of any timed run. Output of the commands is dropped;
// a command that fails stops everything with its name.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Command {
    std::string name;
    int runs = 0;
    std::vector<std::string> arguments;
    std::vector<double> milliseconds;
    long maxRssKib = 0;
};

struct Outcome {
    double milliseconds = 0;
    long maxRssKib = 0;
};

/// Runs a command to its end; false when it could not start or did not exit with 0.
bool runOnce(const Command& command, Outcome& outcome) {
    std::vector<char*> argv;
    for (const std::string& a : command.arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    const auto end = std::chrono::steady_clock::now();
    outcome.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    outcome.maxRssKib = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: quorvane_bench_processes ROUNDS COMMAND_FILE\n";
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    std::vector<Command> commands;
    std::ifstream file(argv[2]);
    for (std::string line; std::getline(file, line);) {
        if (line.empty())
            continue;
        std::istringstream fields(line);
        Command command;
        std::string runs;
        std::getline(fields, command.name, '\t');
        std::getline(fields, runs, '\t');
        command.runs = std::clamp(std::atoi(runs.c_str()), 1, rounds);
        for (std::string argument; std::getline(fields, argument, '\t');)
            command.arguments.push_back(argument);
        if (command.arguments.empty()) {
            std::cerr << "a command without a program: " << command.name << '\n';
            return 2;
        }
        commands.push_back(std::move(command));
    }

    Outcome outcome;
    for (const Command& command : commands) {
        if (!runOnce(command, outcome)) {
            std::cerr << command.name << " failed\n";
            return 1;
        }
    }
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < commands.size(); ++k) {
            Command& command = commands[(k + std::size_t(round)) % commands.size()];
            if (round >= command.runs)
                continue;
            if (!runOnce(command, outcome)) {
                std::cerr << command.name << " failed\n";
                return 1;
            }
            command.milliseconds.push_back(outcome.milliseconds);
            command.maxRssKib = std::max(command.maxRssKib, outcome.maxRssKib);
        }
    }
    for (const Command& command : commands) {
        std::printf("{\"name\": %s, \"runs\": %zu, \"median_ms\": %.3f, \"min_ms\": %.3f, "
                    "\"max_rss_kib\": %ld}\n",
                    jsonString(command.name).c_str(), command.milliseconds.size(),
                    median(command.milliseconds),
                    *std::min_element(command.milliseconds.begin(), command.milliseconds.end()),
                    command.maxRssKib);
    }
    return 0;
}
