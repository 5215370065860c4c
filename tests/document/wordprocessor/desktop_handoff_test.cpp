#include "document/wordprocessor/desktop_handoff.h"

#include "document/automation/object.h"
#include "document/automation/value.h"
#include "document/wordprocessor/docx_writer.h"
#include "document/wordprocessor/word_application.h"
#include "support/scoped_environment.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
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

// The time the hand-offs of the tests that give one are made at.
constexpr std::time_t When = 1798200000;

/// Whether `bytes` are the .docx that a hand-off begun at `before` (or a second or two later)
/// writes for `document`.
bool HandedOffAsWritten(const std::string& bytes, const Document& document, std::time_t before) {
    for (std::time_t when = before; when <= std::time(nullptr); ++when)
        if (bytes == DocxBytes(document, HandOffProperties(document, when)))
            return true;
    return false;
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
    const std::optional<HandOffFiles> handOff = HandDocumentsTo(
        documents,
        [&](const fs::path& file) {
            opened.push_back(file);
            contentsWhenOpened.push_back(ReadFile(file));
            return true;
        },
        [](const fs::path& file) -> std::optional<fs::path> {
            ADD_FAILURE() << "an opened file was kept: " << file;
            return std::nullopt;
        },
        When);
    ASSERT_TRUE(handOff);
    EXPECT_TRUE(handOff->kept.empty());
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
    EXPECT_EQ(contentsWhenOpened[0],
              DocxBytes(documents[0], HandOffProperties(documents[0], When)));
    EXPECT_EQ(contentsWhenOpened[1],
              DocxBytes(documents[1], HandOffProperties(documents[1], When)));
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

struct TitleCase {
    const char* name;
    std::vector<Paragraph> paragraphs;
    std::string title;
};

class HandOffTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(HandOffTitle, IsTheFirstLineWithTextAndTheTimeOfTheHandOff) {
    Document document;
    document.paragraphs = GetParam().paragraphs;
    const CoreProperties properties = HandOffProperties(document, When);
    EXPECT_EQ(properties.title, GetParam().title);
    EXPECT_EQ(properties.created, When);
}

Paragraph Line(std::vector<std::string> runs) {
    Paragraph paragraph;
    for (std::string& text : runs)
        paragraph.runs.push_back(Run{std::move(text), CharacterFormat{}});
    return paragraph;
}

INSTANTIATE_TEST_SUITE_P(
    Titles, HandOffTitle,
    testing::Values(
        TitleCase{
            "FirstTitleLine", {Line({"Examen tipo test"}), Line({"Nombre:"})}, "Examen tipo test"},
        TitleCase{"RunsJoined", {Line({"Historia ", "de España"})}, "Historia de España"},
        TitleCase{"EmptyFirstTitlePassedOver",
                  {Line({}), Line({"  \t "}), Line({"Nombre:\tCurso:"})},
                  "Nombre: Curso:"},
        TitleCase{"BlanksAroundLeftOut", {Line({"  Tema 3\nrepaso \t"})}, "Tema 3 repaso"},
        TitleCase{"NoTextNoTitle", {Line({}), Line({" "})}, ""}),
    [](const testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

TEST(HandDocumentsTo, KeepsWhatNoOpenerTookAndLeavesNoTemporaryFolderBehind) {
    ScratchFolder tmp;
    ScratchFolder keptFolder;
    ScopedEnvironment tmpdir("TMPDIR", tmp.path().string());
    const std::vector<Document> documents = TwoDocuments();
    int calls = 0;
    // The first document opens; the second does not and is kept.
    const std::optional<HandOffFiles> handOff = HandDocumentsTo(
        documents, [&](const fs::path&) { return ++calls == 1; },
        [&](const fs::path& file) -> std::optional<fs::path> {
            const fs::path copy = keptFolder.path() / "guardado.docx";
            fs::copy_file(file, copy);
            return copy;
        },
        When);
    ASSERT_TRUE(handOff);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(handOff->kept, std::vector<fs::path>{keptFolder.path() / "guardado.docx"});
    EXPECT_EQ(ReadFile(keptFolder.path() / "guardado.docx"),
              DocxBytes(documents[1], HandOffProperties(documents[1], When)));
    // The opened file stays for its program; the kept one is gone from the temporary folder.
    EXPECT_TRUE(fs::exists(handOff->files[0]));
    EXPECT_FALSE(fs::exists(handOff->files[1]));

    // Nothing opened and everything kept: no temporary folder is left.
    const std::optional<HandOffFiles> allKept = HandDocumentsTo(
        documents, [](const fs::path&) { return false; },
        [&](const fs::path& file) -> std::optional<fs::path> {
            const fs::path copy = keptFolder.path() / file.filename();
            fs::copy_file(file, copy);
            return copy;
        });
    ASSERT_TRUE(allKept);
    EXPECT_EQ(allKept->kept.size(), 2u);
    EXPECT_FALSE(fs::exists(allKept->folder));

    int keeps = 0;
    EXPECT_FALSE(HandDocumentsTo(
        {}, [&](const fs::path&) { return ++calls > 0; },
        [&](const fs::path&) -> std::optional<fs::path> {
            ++keeps;
            return std::nullopt;
        }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(keeps, 0);
}

TEST(HandDocumentsTo, AFileThatCannotBeKeptElsewhereStaysWhereItIs) {
    ScratchFolder tmp;
    ScopedEnvironment tmpdir("TMPDIR", tmp.path().string());
    const std::optional<HandOffFiles> handOff = HandDocumentsTo(
        TwoDocuments(), [](const fs::path&) { return false; },
        [](const fs::path&) -> std::optional<fs::path> { return std::nullopt; });
    ASSERT_TRUE(handOff);
    EXPECT_EQ(handOff->kept, handOff->files);
    for (const fs::path& file : handOff->files)
        EXPECT_TRUE(fs::exists(file)) << file;
}

/// 23 December 2026, 21:30:05 local time.
std::time_t FixedLocalTime() {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 23;
    local.tm_hour = 21;
    local.tm_min = 30;
    local.tm_sec = 5;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

TEST(KeepDocument, NamesTheFileByTheTimeAndNeverReplacesAnythingThere) {
    ScratchFolder tmp;
    const fs::path source = tmp.path() / "documento1.docx";
    WriteFile(source, "examen nuevo");
    const fs::path folder = tmp.path() / "Documentos";
    fs::create_directory(folder);
    const std::time_t when = FixedLocalTime();

    const std::optional<fs::path> first = KeepDocument(source, folder, when);
    EXPECT_EQ(first, folder / "Examen-20261223-213005.docx");
    // The next name is taken by a link to another file: neither is touched.
    const fs::path other = tmp.path() / "otro.txt";
    WriteFile(other, "de otro");
    fs::create_symlink(other, folder / "Examen-20261223-213005-2.docx");
    const std::optional<fs::path> second = KeepDocument(source, folder, when);
    EXPECT_EQ(second, folder / "Examen-20261223-213005-3.docx");

    EXPECT_EQ(ReadFile(folder / "Examen-20261223-213005.docx"), "examen nuevo");
    EXPECT_EQ(ReadFile(folder / "Examen-20261223-213005-3.docx"), "examen nuevo");
    EXPECT_EQ(ReadFile(other), "de otro");
    EXPECT_TRUE(fs::is_symlink(folder / "Examen-20261223-213005-2.docx"));
    EXPECT_FALSE(KeepDocument(source, tmp.path() / "no", when));
    EXPECT_FALSE(KeepDocument(tmp.path() / "falta.docx", folder, when));
}

TEST(RemoveStaleTemporaryFolders, RemovesOnlyOurOwnOldFoldersOfOurName) {
    ScratchFolder tmp;
    const fs::path parent = tmp.path();
    const std::time_t now = std::time(nullptr);
    const std::time_t dayAgo = now - 24 * 60 * 60;
    const auto age = [](const fs::path& path, std::time_t when) {
        const timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    const auto folder = [&](const std::string& name, std::time_t when) {
        fs::create_directory(parent / name);
        WriteFile(parent / name / "documento1.docx", "x");
        age(parent / name, when);
    };
    folder("quorvane-aB3xY9", dayAgo - 60);   // ours and old: removed
    folder("quorvane-Zz0000", now - 60);      // ours, an hour old at most: kept
    folder("quorvane-toolong1", dayAgo - 60); // not a name we make
    folder("otro-aB3xY9", dayAgo - 60);
    WriteFile(parent / "quorvane-file00", "x"); // a file of our name
    age(parent / "quorvane-file00", dayAgo - 60);
    // A link of our name to an old folder: neither the link is followed nor the folder emptied.
    folder("destino", dayAgo - 60);
    fs::create_directory_symlink(parent / "destino", parent / "quorvane-link00");
    age(parent / "quorvane-link00", dayAgo - 60);
    const bool root = ::geteuid() == 0;
    if (root) { // another user's folder of our name
        folder("quorvane-other0", dayAgo - 60);
        ASSERT_EQ(::chown((parent / "quorvane-other0").c_str(), 65534, 65534), 0);
    }

    EXPECT_EQ(RemoveStaleTemporaryFolders(parent, dayAgo), 1u);

    EXPECT_FALSE(fs::exists(parent / "quorvane-aB3xY9"));
    for (const char* kept : {"quorvane-Zz0000", "quorvane-toolong1", "otro-aB3xY9",
                             "quorvane-file00", "quorvane-link00", "destino/documento1.docx"})
        EXPECT_TRUE(fs::exists(parent / kept)) << kept;
    if (root) {
        EXPECT_TRUE(fs::exists(parent / "quorvane-other0" / "documento1.docx"));
    }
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

TEST(DesktopOpenCommands, TryLibreOfficeAsANewDocumentFirstThenTheDesktopOpener) {
    ScratchFolder tmp;
    const fs::path office = tmp.path() / "office";
    const fs::path desktop = tmp.path() / "desktop";
    fs::create_directory(office);
    fs::create_directory(desktop);
    WriteExecutable(office / "soffice", "#!/bin/sh\n");
    WriteExecutable(desktop / "xdg-open", "#!/bin/sh\n");
    const fs::path file = "/tmp/quorvane-abc123/documento1.docx";
    const std::vector<std::string> soffice = {(office / "soffice").string(), "--writer", "-n",
                                              file.string()};
    const std::vector<std::string> xdgOpen = {(desktop / "xdg-open").string(), file.string()};

    EXPECT_EQ(DesktopOpenCommands(file, desktop.string() + ":" + office.string()),
              (std::vector<std::vector<std::string>>{soffice, xdgOpen}));
    EXPECT_EQ(DesktopOpenCommands(file, office.string()),
              (std::vector<std::vector<std::string>>{soffice}));
    EXPECT_EQ(DesktopOpenCommands(file, desktop.string()),
              (std::vector<std::vector<std::string>>{xdgOpen}));
    EXPECT_TRUE(DesktopOpenCommands(file, tmp.path().string()).empty());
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

    const std::time_t before = std::time(nullptr);
    HandToDesktop(one);

    ASSERT_TRUE(WaitForFile(record));
    const std::vector<std::string> arguments = Lines(ReadFile(record));
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[0], "--writer");
    EXPECT_EQ(arguments[1], "-n");
    const fs::path file = arguments[2];
    EXPECT_EQ(file.parent_path().parent_path(), temporary);
    EXPECT_EQ(file.filename(), "documento1.docx");
    EXPECT_TRUE(HandedOffAsWritten(ReadFile(record.string() + ".copy"), one.front(), before));
}

/// A desktop of stand-ins: a folder for programs, which is the whole PATH, a home folder, a
/// documents folder and a temporary folder.
class HandToDesktopTest : public testing::Test {
protected:
    void SetUp() override {
        for (const fs::path& folder : {bin(), home(), documents(), temporary()})
            fs::create_directory(folder);
    }
    fs::path bin() const { return m_root.path() / "bin"; }
    fs::path home() const { return m_root.path() / "casa"; }
    fs::path documents() const { return m_root.path() / "Documentos"; }
    fs::path temporary() const { return m_root.path() / "tmp"; }

    /// A program of that name that cannot be started: its interpreter is missing.
    void brokenProgram(const char* name) const {
        WriteExecutable(bin() / name, "#!/no/such/interpreter\n");
    }

    ScratchFolder m_root;
    ScopedEnvironment m_path{"PATH", bin().string()};
    ScopedEnvironment m_home{"HOME", home().string()};
    ScopedEnvironment m_config{"XDG_CONFIG_HOME", std::nullopt}; // ~/.config of the home above
    ScopedEnvironment m_tmpdir{"TMPDIR", temporary().string()};
};

TEST_F(HandToDesktopTest, WithNoProgramOnThePathKeepsEveryDocumentInTheHomeFolder) {
    const std::vector<Document> documents = TwoDocuments();
    const std::time_t before = std::time(nullptr);
    const std::vector<fs::path> kept = HandToDesktop(documents);

    ASSERT_EQ(kept.size(), 2u);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].parent_path(), home());
        const std::string name = kept[i].filename().string();
        EXPECT_TRUE(name.starts_with("Examen-") && name.ends_with(".docx")) << name;
        EXPECT_TRUE(HandedOffAsWritten(ReadFile(kept[i]), documents[i], before));
    }
    EXPECT_NE(kept[0], kept[1]);
    EXPECT_TRUE(fs::is_empty(temporary()));
}

TEST_F(HandToDesktopTest, WhenNeitherProgramStartsKeepsTheDocumentInTheDocumentsFolder) {
    brokenProgram("soffice");
    brokenProgram("xdg-open");
    // The documents folder as the desktop names it in the user's user-dirs file.
    const fs::path config = m_root.path() / "config";
    WriteFile(config / "user-dirs.dirs",
              std::string("XDG_DOCUMENTS_DIR=\"").append(documents().string()).append("\"\n"));
    ScopedEnvironment configVariable("XDG_CONFIG_HOME", config.string());
    const std::vector<Document> one = {TwoDocuments().front()};

    const std::time_t before = std::time(nullptr);
    const std::vector<fs::path> kept = HandToDesktop(one);

    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].parent_path(), documents());
    EXPECT_TRUE(HandedOffAsWritten(ReadFile(kept[0]), one.front(), before));
    EXPECT_TRUE(fs::is_empty(temporary()));
    EXPECT_TRUE(fs::is_empty(home()));
}

TEST_F(HandToDesktopTest, TriesTheDesktopOpenerWhenLibreOfficeCannotStart) {
    brokenProgram("soffice");
    const fs::path record = m_root.path() / "xdg-open-args";
    WriteExecutable(bin() / "xdg-open", RecordingScript(record));
    ScopedEnvironment path("PATH", bin().string() + ":/usr/bin:/bin");

    EXPECT_TRUE(HandToDesktop({TwoDocuments().front()}).empty());

    ASSERT_TRUE(WaitForFile(record));
    const std::vector<std::string> arguments = Lines(ReadFile(record));
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_EQ(fs::path(arguments[0]).filename(), "documento1.docx");
    EXPECT_TRUE(fs::is_empty(home()));
}

TEST_F(HandToDesktopTest, KeepsTheDocumentWhenTheDesktopOpenerFindsNoProgramForIt) {
    // As xdg-open ends when the desktop has no program for a .docx.
    WriteExecutable(bin() / "xdg-open", "#!/bin/sh\nexit 4\n");
    const std::vector<fs::path> kept = HandToDesktop({TwoDocuments().front()});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].parent_path(), home());
    EXPECT_TRUE(fs::is_empty(temporary()));
}

/// A desktop whose windows are seen as the test says: whether the program's window shows,
/// when each watch was made (against the programs' records) and the patience it was given.
struct WindowsSeen {
    bool windowShows = true;
    std::vector<bool> recordExistedWhenMade;
    std::vector<std::chrono::milliseconds> patience;
    fs::path record; // what a started stand-in program writes

    WindowWatchMaker maker() {
        return [this]() -> std::unique_ptr<WindowWatch> {
            recordExistedWhenMade.push_back(fs::exists(record));
            return std::make_unique<Watch>(*this);
        };
    }

private:
    struct Watch final : WindowWatch {
        explicit Watch(WindowsSeen& seen) : m_seen(seen) {}
        bool newWindowWithin(std::chrono::milliseconds patience) override {
            m_seen.patience.push_back(patience);
            return m_seen.windowShows;
        }
        WindowsSeen& m_seen;
    };
};

TEST_F(HandToDesktopTest, AWordProcessorThatShowsItsWindowHasTakenTheDocument) {
    WindowsSeen seen;
    seen.record = m_root.path() / "soffice-args";
    WriteExecutable(bin() / "soffice", RecordingScript(seen.record));
    ScopedEnvironment path("PATH", bin().string() + ":/usr/bin:/bin");

    EXPECT_TRUE(HandToDesktop({TwoDocuments().front()}, seen.maker()).empty());
    ASSERT_TRUE(WaitForFile(seen.record));
    // Watched from before the start, with the bounded patience.
    EXPECT_EQ(seen.recordExistedWhenMade, std::vector<bool>{false});
    EXPECT_EQ(seen.patience, std::vector<std::chrono::milliseconds>{WindowPatience});
    EXPECT_TRUE(fs::is_empty(home()));
}

TEST_F(HandToDesktopTest, AWordProcessorThatStartsButShowsNoWindowLeavesTheDocumentKept) {
    WindowsSeen seen;
    seen.windowShows = false;
    seen.record = m_root.path() / "soffice-args";
    WriteExecutable(bin() / "soffice", RecordingScript(seen.record));
    const fs::path opener = m_root.path() / "xdg-open-args";
    WriteExecutable(bin() / "xdg-open", RecordingScript(opener));
    ScopedEnvironment path("PATH", bin().string() + ":/usr/bin:/bin");

    const std::vector<fs::path> kept = HandToDesktop({TwoDocuments().front()}, seen.maker());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].parent_path(), home());
    EXPECT_TRUE(fs::exists(kept[0]));
    // The desktop's opener is not tried after it: it would wait as long again.
    EXPECT_EQ(seen.patience.size(), 1u);
    EXPECT_FALSE(fs::exists(opener));
    // A word processor slower than the wait still finds the file it was given.
    ASSERT_TRUE(WaitForFile(seen.record));
    const std::vector<std::string> arguments = Lines(ReadFile(seen.record));
    ASSERT_FALSE(arguments.empty());
    EXPECT_TRUE(fs::exists(arguments.back()));
}

TEST_F(HandToDesktopTest, ADesktopThatCannotBeAskedAboutItsWindowsTakesTheStartAtItsWord) {
    const fs::path record = m_root.path() / "soffice-args";
    WriteExecutable(bin() / "soffice", RecordingScript(record));
    ScopedEnvironment path("PATH", bin().string() + ":/usr/bin:/bin");
    int made = 0;
    const WindowWatchMaker none = [&made]() -> std::unique_ptr<WindowWatch> {
        ++made;
        return nullptr;
    };
    EXPECT_TRUE(HandToDesktop({TwoDocuments().front()}, none).empty());
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(WaitForFile(record));
}

TEST(StartAndConfirm, TakesTheProgramsAnswerOrItsStillRunningAsSuccess) {
    ScratchFolder tmp;
    const fs::path succeeds = tmp.path() / "bien";
    const fs::path fails = tmp.path() / "mal";
    const fs::path stays = tmp.path() / "sigue";
    const fs::path killed = tmp.path() / "muerto";
    WriteExecutable(succeeds, "#!/bin/sh\nexit 0\n");
    WriteExecutable(fails, "#!/bin/sh\nexit 3\n");
    WriteExecutable(stays, "#!/bin/sh\nexec sleep 2\n");
    WriteExecutable(killed, "#!/bin/sh\nkill -KILL $$\n");
    const auto patience = std::chrono::milliseconds(500);
    EXPECT_TRUE(StartAndConfirm({succeeds.string()}, patience));
    EXPECT_FALSE(StartAndConfirm({fails.string()}, patience));
    EXPECT_FALSE(StartAndConfirm({killed.string()}, patience));
    EXPECT_TRUE(StartAndConfirm({stays.string()}, patience));
    EXPECT_FALSE(StartAndConfirm({(tmp.path() / "falta").string()}, patience));
}

TEST_F(HandToDesktopTest, TheRegisteredApplicationTellsWhereItKeptTheDocument) {
    std::vector<fs::path> told;
    RegisterAsWordApplication([&](const std::vector<fs::path>& kept) { told = kept; });
    {
        const automation::ObjectPtr word = automation::CreateObject("Word.application");
        ASSERT_TRUE(word);
        const automation::ObjectPtr documents = word->getProperty("Documents");
        ASSERT_TRUE(documents);
        ASSERT_TRUE(documents->callMethod("Add", {}));
        ASSERT_TRUE(word->putProperty("Visible", automation::Value(true)));
    }
    RegisterAsWordApplication();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].parent_path(), home());
    EXPECT_TRUE(fs::exists(told[0]));
}
