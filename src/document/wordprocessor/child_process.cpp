#include "child_process.h"

#include <filesystem>
#include <string_view>
#include <thread>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace fs = std::filesystem;

namespace wordprocessor {

#ifndef _WIN32

std::optional<int> StartChild(const std::vector<std::string>& arguments, ChildPlace place,
                              const std::vector<std::string>& environment) {
    if (arguments.empty() || !fs::path(arguments.front()).is_absolute())
        return std::nullopt;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return std::nullopt;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return std::nullopt;
    }
    // The program must hold neither our standard streams (a caller reading our output through a
    // pipe would wait for it to close) nor any file we have open.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif

    // No signal blocked and the usual signals at their defaults, whatever this program did with
    // them.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (place == ChildPlace::OwnGroup) {
        posix_spawnattr_setpgroup(&attributes, 0); // a group whose id is the child's own
        flags |= POSIX_SPAWN_SETPGROUP;
    } else {
#ifdef POSIX_SPAWN_SETSID
        flags |= POSIX_SPAWN_SETSID;
#else
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
#endif
    }
    posix_spawnattr_setflags(&attributes, flags);

    std::vector<char*> envp;
    if (!environment.empty()) {
        envp.reserve(environment.size() + 1);
        for (const std::string& variable : environment)
            envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);
    }
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(),
                                    envp.empty() ? environ : envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return std::nullopt;
    return static_cast<int>(pid);
}

ChildEnd RunChildToEnd(const std::vector<std::string>& arguments, std::chrono::milliseconds limit,
                       void (*started)(int pid), const std::vector<std::string>& environment) {
    // Held back until `started` knows the group, so that a handler never misses it.
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&held, signal);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &held, &before);
    const std::optional<int> child = StartChild(arguments, ChildPlace::OwnGroup, environment);
    if (child && started)
        started(*child);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!child)
        return ChildEnd::NotStarted;

    const pid_t pid = *child;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Succeeded
                                                                 : ChildEnd::Failed;
        if (ended < 0 && errno != EINTR)
            return ChildEnd::Failed;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The group still has its leader, so its id is still ours to kill: every process the
    // program started goes with it.
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ChildEnd::TimedOut;
}

std::vector<std::string> EnvironmentWith(const std::string& name, const std::string& value) {
    std::vector<std::string> variables;
    const std::string prefix = name + "=";
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable)
        if (std::string_view(*variable).rfind(prefix, 0) != 0)
            variables.emplace_back(*variable);
    variables.push_back(prefix + value);
    return variables;
}

#else

std::optional<int> StartChild(const std::vector<std::string>&, ChildPlace,
                              const std::vector<std::string>&) {
    return std::nullopt;
}

ChildEnd RunChildToEnd(const std::vector<std::string>&, std::chrono::milliseconds, void (*)(int),
                       const std::vector<std::string>&) {
    return ChildEnd::NotStarted;
}

std::vector<std::string> EnvironmentWith(const std::string& name, const std::string& value) {
    return {name + "=" + value};
}

#endif

} // namespace wordprocessor
