#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace wordprocessor {

/// Where a started program stands among the processes.
enum class ChildPlace {
    /// A session of its own: it outlives our terminal and is never stopped with us (a word
    /// processor that opens a document).
    OwnSession,
    /// A process group of its own, so that it and every process it starts can be stopped
    /// together (a converter stopped at its time-out).
    OwnGroup,
};

/// Starts a program from its argument vector (the first element a full path), without a shell
/// and without waiting. Its standard input, output and errors are /dev/null, it holds none of
/// our other open files, no signal is blocked in it and the usual signals (SIGPIPE, SIGCHLD,
/// SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2) are at their defaults, whatever this
/// program did with them. Its process id, which is also the id of its session or group; none
/// when it could not be started (an empty vector, a relative or missing program). The caller
/// reaps it. `environment` ("NAME=value" each) replaces ours when it is not empty. POSIX only;
/// none on Windows.
std::optional<int> StartChild(const std::vector<std::string>& arguments, ChildPlace place,
                              const std::vector<std::string>& environment = {});

/// How a program run to its end ended.
enum class ChildEnd {
    Succeeded, ///< exit status 0
    Failed,    ///< another exit status, or ended by a signal
    TimedOut,  ///< still running at the limit: it was killed with its whole group
    NotStarted,
};

/// Starts a program as `StartChild` does in a group of its own and waits for it, up to `limit`;
/// at the limit the whole group is killed (SIGKILL), children included, and reaped. `started`,
/// when given, is called with the process id as soon as the program runs, before the wait, with
/// SIGTERM, SIGINT and SIGHUP held back from the start until it returns, so that a signal
/// handler can learn of the group before any signal can reach it.
ChildEnd RunChildToEnd(const std::vector<std::string>& arguments, std::chrono::milliseconds limit,
                       void (*started)(int pid) = nullptr,
                       const std::vector<std::string>& environment = {});

/// Our environment with `name` set to `value` (added, or in place of its old value), as
/// "NAME=value" strings for StartChild.
std::vector<std::string> EnvironmentWith(const std::string& name, const std::string& value);

} // namespace wordprocessor
