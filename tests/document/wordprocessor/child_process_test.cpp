#include "document/wordprocessor/child_process.h"

#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace wordprocessor;

namespace {

void WriteExecutable(const fs::path& path, const std::string& script) {
    std::ofstream(path, std::ios::binary) << script;
    fs::permissions(path, fs::perms::owner_all);
}

/// Whether a process is gone altogether, or at most a zombie that nobody of ours waits for.
bool Gone(int pid) {
    for (int i = 0; i < 500; ++i) {
        const std::optional<std::string> stat =
            TryReadFile("/proc/" + std::to_string(pid) + "/stat");
        if (!stat || stat->find(") Z ") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct PlaceCase {
    const char* name;
    ChildPlace place;
};

class StartChildIn : public testing::TestWithParam<PlaceCase> {};

TEST_P(StartChildIn, GivesItCleanSignalsNoneOfOurFilesAndItsOwnSessionOrGroup) {
    ScratchFolder tmp;
    const fs::path program = tmp.path() / "programa";
    const fs::path record = tmp.path() / "estado";
    // A file opened without close-on-exec, a blocked and an ignored signal, as a library or a
    // caller might leave them.
    const int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigset_t before;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction oldTerm {};
    ASSERT_EQ(::sigaction(SIGTERM, &ignore, &oldTerm), 0);

    // The masks are read by a program exec'd in the script's place: the shell itself blocks
    // every signal for a moment whenever it starts a command.
    const fs::path signals = tmp.path() / "senales";
    WriteExecutable(program, "#!/bin/sh\n"
                             "if [ -e /proc/$$/fd/" +
                                 std::to_string(fd) +
                                 " ]; then echo abierto; else echo cerrado; fi > '" +
                                 record.string() + "'\n" +
                                 "echo $$ $(cut -d' ' -f5,6 /proc/$$/stat) >> '" + record.string() +
                                 "'\n" + "exec grep -E '^Sig(Blk|Ign):' /proc/self/status > '" +
                                 signals.string() + "'\n");
    const std::optional<int> pid = StartChild({program.string()}, GetParam().place);
    ::close(fd);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ASSERT_TRUE(pid);
    int status = 0;
    ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);

    std::istringstream masks(ReadFile(signals));
    std::string blockedLine, ignoredLine;
    std::getline(masks, blockedLine);
    std::getline(masks, ignoredLine);
    std::istringstream lines(ReadFile(record));
    std::string open;
    std::getline(lines, open);
    int child = 0;
    int group = 0;
    int session = 0;
    lines >> child >> group >> session;
    EXPECT_EQ(open, "cerrado");
    EXPECT_EQ(blockedLine, "SigBlk:\t0000000000000000");
    // SIGTERM (15) is bit 14 of the mask of ignored signals.
    const unsigned long long ignored =
        std::stoull(ignoredLine.substr(ignoredLine.find('\t')), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGTERM - 1)), 0u) << ignoredLine;
    EXPECT_EQ(child, *pid);
    EXPECT_EQ(group, *pid);
    if (GetParam().place == ChildPlace::OwnSession)
        EXPECT_EQ(session, *pid);
    else
        EXPECT_EQ(session, ::getsid(0));
}

INSTANTIATE_TEST_SUITE_P(Places, StartChildIn,
                         testing::Values(PlaceCase{"OwnSession", ChildPlace::OwnSession},
                                         PlaceCase{"OwnGroup", ChildPlace::OwnGroup}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartChild, StartsNothingForARelativeOrMissingProgram) {
    for (ChildPlace place : {ChildPlace::OwnSession, ChildPlace::OwnGroup}) {
        EXPECT_FALSE(StartChild({}, place));
        EXPECT_FALSE(StartChild({"sh", "-c", "true"}, place));
        EXPECT_FALSE(StartChild({"/no/such/program"}, place));
    }
}

struct EndCase {
    const char* name;
    std::string body; // of the script
    ChildEnd end;
};

class RunChildToEndCase : public testing::TestWithParam<EndCase> {};

int g_startedPid = 0;
void noteStarted(int pid) {
    g_startedPid = pid;
}

TEST_P(RunChildToEndCase, TellsHowTheProgramEnded) {
    ScratchFolder tmp;
    const fs::path program = tmp.path() / "programa";
    WriteExecutable(program, "#!/bin/sh\n" + GetParam().body + "\n");
    g_startedPid = 0;
    EXPECT_EQ(RunChildToEnd({program.string()}, std::chrono::milliseconds(5000), &noteStarted),
              GetParam().end);
    EXPECT_GT(g_startedPid, 0);
    EXPECT_TRUE(Gone(g_startedPid));
}

INSTANTIATE_TEST_SUITE_P(Ends, RunChildToEndCase,
                         testing::Values(EndCase{"ExitZero", "exit 0", ChildEnd::Succeeded},
                                         EndCase{"ExitThree", "exit 3", ChildEnd::Failed},
                                         EndCase{"KilledBySignal", "kill -9 $$", ChildEnd::Failed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunChildToEnd, AtTheLimitKillsTheProgramWithEveryProcessItStarted) {
    ScratchFolder tmp;
    const fs::path program = tmp.path() / "programa";
    const fs::path childFile = tmp.path() / "hijo";
    // It starts a child of its own, as LibreOffice's launcher does, and both hang.
    WriteExecutable(program, "#!/bin/sh\nsleep 1000 &\necho $! > '" + childFile.string() +
                                 ".part'\nmv '" + childFile.string() + ".part' '" +
                                 childFile.string() + "'\nsleep 1000\n");
    g_startedPid = 0;
    EXPECT_EQ(RunChildToEnd({program.string()}, std::chrono::milliseconds(500), &noteStarted),
              ChildEnd::TimedOut);
    ASSERT_TRUE(fs::exists(childFile));
    const int child = std::stoi(ReadFile(childFile));
    EXPECT_TRUE(Gone(g_startedPid));
    EXPECT_TRUE(Gone(child)) << "the program's own child outlived it";
}

TEST(RunChildToEnd, StartsNothingForAMissingProgram) {
    g_startedPid = 0;
    EXPECT_EQ(RunChildToEnd({"/no/such/program"}, std::chrono::milliseconds(100), &noteStarted),
              ChildEnd::NotStarted);
    EXPECT_EQ(g_startedPid, 0);
}

} // namespace
