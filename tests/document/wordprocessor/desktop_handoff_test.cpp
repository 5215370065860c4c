#include "document/wordprocessor/desktop_handoff.h"

#include "document/wordprocessor/docx_writer.h"
#include "support/scoped_environment.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace wordprocessor;

namespace {

void WriteExecutable(const fs::path& path, const std::string& script) {
    std::ofstream(path, std::ios::binary) << script;
    fs::permissions(path, fs::perms::owner_all);
}

/// A stand-in for a desktop program: writes each of its arguments, one per line, to `record`,
/// and copies the file it was given (its last argument) beside it.
std::string RecordingScript(const fs::path& record) {
    return "#!/bin/sh\n"
           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
           record.string() +
           ".part'\n"
           "for last in \"$@\"; do :; done\n"
           "cp \"$last\" '" +
           record.string() +
           ".copy' 2>/dev/null\n"
           "mv '" +
           record.string() + ".part' '" + record.string() + "'\n";
}

/// Waits up to ten seconds for a file to appear.
bool WaitForFile(const fs::path& path) {
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

/// Whether a process is gone altogether: ended and reaped, not left as a zombie.
bool WaitUntilReaped(int pid) {
    for (int i = 0; i < 1000; ++i) {
        if (!fs::exists("/proc/" + std::to_string(pid)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<Document> TwoDocuments() {
    Document first;
    first.paragraphs = {Paragraph{0, 0, {Run{"Primero", CharacterFormat{}}}}};
    Document second;
    second.paragraphs = {Paragraph{0, 0, {Run{"Segundo", CharacterFormat{}}}}};
    second.page.columnCount = 2;
    return {first, second};
}

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

} // namespace

TEST(HandDocumentsTo, WritesEachDocumentIntoAFolderOnlyTheOwnerCanEnterAndOpensEach) {
    ScratchFolder tmp;
    ScopedEnvironment tmpdir("TMPDIR", tmp.path().string());
    const std::vector<Document> documents = TwoDocuments();
    std::vector<fs::path> opened;
    std::vector<std::string> contentsWhenOpened;
    const std::optional<HandOffFiles> handOff =
        HandDocumentsTo(documents, [&](const fs::path& file) {
            opened.push_back(file);
            contentsWhenOpened.push_back(ReadFile(file));
            return true;
        });
    ASSERT_TRUE(handOff);
    EXPECT_EQ(handOff->folder.parent_path(), tmp.path());
    const mode_t mode = ModeOf(handOff->folder);
    EXPECT_TRUE(S_ISDIR(mode));
    EXPECT_EQ(mode & 07777, static_cast<mode_t>(0700));
    struct stat info {};
    ASSERT_EQ(::stat(handOff->folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, ::geteuid());

    ASSERT_EQ(opened, handOff->files);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], handOff->folder / "documento1.docx");
    EXPECT_EQ(opened[1], handOff->folder / "documento2.docx");
    EXPECT_EQ(contentsWhenOpened[0], DocxBytes(documents[0]).value());
    EXPECT_EQ(contentsWhenOpened[1], DocxBytes(documents[1]).value());
    // The word processor reads the files after we have gone on: they stay.
    EXPECT_TRUE(fs::exists(opened[0]));
    EXPECT_TRUE(fs::exists(opened[1]));
}

TEST(CreatePrivateTemporaryFolder, GivesANewUnpredictableNameEachTimeWhateverTheUmask) {
    ScratchFolder tmp;
    ScopedEnvironment tmpdir("TMPDIR", tmp.path().string());
    const mode_t oldMask = ::umask(0777);
    const std::optional<fs::path> first = CreatePrivateTemporaryFolder();
    const std::optional<fs::path> second = CreatePrivateTemporaryFolder();
    ::umask(oldMask);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const fs::path& folder : {*first, *second}) {
        EXPECT_EQ(folder.parent_path(), tmp.path());
        const std::string name = folder.filename().string();
        ASSERT_EQ(name.size(), std::string("quorvane-XXXXXX").size()) << name;
        EXPECT_EQ(name.substr(0, 9), "quorvane-");
        EXPECT_NE(name.substr(9), "XXXXXX");
        EXPECT_EQ(ModeOf(folder) & 07777, static_cast<mode_t>(0700)) << name;
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

TEST(CreatePrivateTemporaryFolder, TakesTmpWhenTmpdirIsRelativeOrMissing) {
    for (const char* value : {"relativo", "/no/such/folder"}) {
        ScopedEnvironment tmpdir("TMPDIR", value);
        const std::optional<fs::path> folder = CreatePrivateTemporaryFolder();
        ASSERT_TRUE(folder) << value;
        EXPECT_EQ(folder->parent_path(), fs::path("/tmp")) << value;
        std::error_code ec;
        fs::remove(*folder, ec);
    }
}

TEST(HandDocumentsTo, LeavesNothingBehindWhenNoOpenerTakesTheFiles) {
    ScratchFolder tmp;
    ScopedEnvironment tmpdir("TMPDIR", tmp.path().string());
    int calls = 0;
    const std::optional<HandOffFiles> handOff =
        HandDocumentsTo(TwoDocuments(), [&](const fs::path&) {
            ++calls;
            return false;
        });
    ASSERT_TRUE(handOff);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(fs::is_empty(tmp.path()));

    EXPECT_FALSE(HandDocumentsTo({}, [&](const fs::path&) {
        ++calls;
        return true;
    }));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST(FindProgram, TakesTheFirstExecutableFileOnAbsoluteEntriesOnly) {
    ScratchFolder tmp;
    const fs::path notExecutable = tmp.path() / "a";
    const fs::path folderNamed = tmp.path() / "b";
    const fs::path real = tmp.path() / "c";
    const fs::path later = tmp.path() / "d";
    for (const fs::path& folder : {notExecutable, folderNamed, real, later})
        fs::create_directory(folder);
    std::ofstream(notExecutable / "soffice") << "#!/bin/sh\n";
    fs::create_directory(folderNamed / "soffice");
    WriteExecutable(real / "soffice", "#!/bin/sh\n");
    WriteExecutable(later / "soffice", "#!/bin/sh\n");
    // A relative entry would search the current folder, which may belong to anyone.
    const fs::path previous = fs::current_path();
    fs::current_path(real);
    const std::string path = ":.:c:" + notExecutable.string() + ":" + folderNamed.string() +
                             "::" + real.string() + ":" + later.string();
    const std::optional<fs::path> found = FindProgram("soffice", path);
    const std::optional<fs::path> relativeOnly = FindProgram("soffice", ".:c:");
    fs::current_path(previous);

    EXPECT_EQ(found, real / "soffice");
    EXPECT_FALSE(relativeOnly);
    EXPECT_FALSE(FindProgram("soffice", ""));
    EXPECT_FALSE(FindProgram("c/soffice", tmp.path().string()));
    EXPECT_FALSE(FindProgram("", real.string()));
}

TEST(DesktopOpenCommand, PrefersLibreOfficeAsANewDocumentThenTheDesktopOpener) {
    ScratchFolder tmp;
    const fs::path office = tmp.path() / "office";
    const fs::path desktop = tmp.path() / "desktop";
    fs::create_directory(office);
    fs::create_directory(desktop);
    WriteExecutable(office / "soffice", "#!/bin/sh\n");
    WriteExecutable(desktop / "xdg-open", "#!/bin/sh\n");
    const fs::path file = "/tmp/quorvane-abc123/documento1.docx";

    EXPECT_EQ(
        DesktopOpenCommand(file, desktop.string() + ":" + office.string()),
        (std::vector<std::string>{(office / "soffice").string(), "--writer", "-n", file.string()}));
    EXPECT_EQ(DesktopOpenCommand(file, desktop.string()),
              (std::vector<std::string>{(desktop / "xdg-open").string(), file.string()}));
    EXPECT_TRUE(DesktopOpenCommand(file, tmp.path().string()).empty());
}

TEST(StartDetached, PassesEveryArgumentUnchangedWithoutAShellAndLeavesNoZombie) {
    ScratchFolder tmp;
    const fs::path program = tmp.path() / "programa";
    const fs::path record = tmp.path() / "argumentos";
    WriteExecutable(program, RecordingScript(record));
    const fs::path marker = tmp.path() / "marca";
    const std::vector<std::string> arguments = {"--writer",
                                                "un nombre con espacios",
                                                "'comillas' \"dobles\"",
                                                "$(touch " + marker.string() + ")",
                                                "; touch " + marker.string(),
                                                "*",
                                                ""};
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    const std::optional<int> pid = StartDetached(argv);
    ASSERT_TRUE(pid);
    ASSERT_TRUE(WaitForFile(record));
    EXPECT_EQ(Lines(ReadFile(record)), arguments);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(WaitUntilReaped(*pid));
}

TEST(StartDetached, LeavesNoneOfOurOpenFilesToTheProgram) {
    ScratchFolder tmp;
    const fs::path program = tmp.path() / "programa";
    const fs::path record = tmp.path() / "descriptor";
    // Opened without close-on-exec, as a library might have left it.
    const int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    const std::string descriptor = std::to_string(fd);
    WriteExecutable(program, "#!/bin/sh\n"
                             "if [ -e /proc/$$/fd/" +
                                 descriptor +
                                 " ]; then r=abierto; else r=cerrado; fi\n"
                                 "if [ -e /proc/$$/fd/0 ]; then r=\"$r entrada\"; fi\n"
                                 "r=\"$r $(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2)\"\n"
                                 "echo \"$r\" > '" +
                                 record.string() +
                                 ".part'\n"
                                 "mv '" +
                                 record.string() + ".part' '" + record.string() + "'\n");
    const std::optional<int> pid = StartDetached({program.string()});
    ::close(fd);
    ASSERT_TRUE(pid);
    ASSERT_TRUE(WaitForFile(record));
    // Our standard output and error stay ours: the program writes into /dev/null.
    EXPECT_EQ(ReadFile(record), "cerrado entrada /dev/null /dev/null\n");
}

TEST(StartDetached, StartsNothingForARelativeOrMissingProgram) {
    EXPECT_FALSE(StartDetached({}));
    EXPECT_FALSE(StartDetached({"sh", "-c", "true"}));
    EXPECT_FALSE(StartDetached({"/no/such/program"}));
}

TEST(HandToDesktop, OpensEachDocumentWithSofficeFromThePathAsANewDocument) {
    ScratchFolder tmp;
    const fs::path bin = tmp.path() / "bin";
    const fs::path temporary = tmp.path() / "tmp";
    fs::create_directory(bin);
    fs::create_directory(temporary);
    const fs::path record = tmp.path() / "soffice-args";
    WriteExecutable(bin / "soffice", RecordingScript(record));
    ScopedEnvironment path("PATH", bin.string() + ":/usr/bin:/bin");
    ScopedEnvironment tmpdir("TMPDIR", temporary.string());
    const std::vector<Document> one = {TwoDocuments().front()};

    HandToDesktop(one);

    ASSERT_TRUE(WaitForFile(record));
    const std::vector<std::string> arguments = Lines(ReadFile(record));
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[0], "--writer");
    EXPECT_EQ(arguments[1], "-n");
    const fs::path file = arguments[2];
    EXPECT_EQ(file.parent_path().parent_path(), temporary);
    EXPECT_EQ(file.filename(), "documento1.docx");
    EXPECT_EQ(ReadFile(record.string() + ".copy"), DocxBytes(one.front()).value());
}

TEST(HandToDesktop, WithoutAnyWordProcessorShowsNothingAndLeavesNothing) {
    ScratchFolder tmp;
    ScopedEnvironment path("PATH", tmp.path().string());
    ScopedEnvironment tmpdir("TMPDIR", tmp.path().string());
    HandToDesktop(TwoDocuments());
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}
