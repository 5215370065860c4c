#include "bank/program_folder.h"

#include "bank_fixture.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, EveryDataPathLiesBeneathTheRoot) {
    const ProgramFolder folder(fs::path("/opt/quorvane"));
    EXPECT_EQ(folder.questionBank(), fs::path("/opt/quorvane/Preguntas"));
    EXPECT_EQ(folder.groupFolder("Geografía"), fs::path(u8"/opt/quorvane/Preguntas/Geografía"));
    EXPECT_EQ(folder.configurationFolder(), fs::path("/opt/quorvane/datos configuracion"));
    EXPECT_EQ(folder.questionCountListFile(),
              fs::path("/opt/quorvane/datos configuracion/numeropreguntas.txt"));
    EXPECT_EQ(folder.soundFile("LIST.WAV"), fs::path("/opt/quorvane/sonidos/LIST.WAV"));
}

TEST(ProgramFolder, OfTheRunningExecutableIsTheFolderHoldingIt) {
    const ProgramFolder folder = ProgramFolder::ofRunningExecutable();
    EXPECT_TRUE(folder.root().is_absolute());
#ifdef _WIN32
    EXPECT_TRUE(fs::is_regular_file(folder.root() / "bank_tests.exe")) << folder.root();
#else
    EXPECT_TRUE(fs::is_regular_file(folder.root() / "bank_tests")) << folder.root();
#endif
}

TEST(ProgramFolder, TheInstalledSampleLiesInShareBesideBin) {
    EXPECT_EQ(InstalledSampleFolder(fs::path("/usr/bin")), fs::path("/usr/share/quorvane"));
}

#ifndef _WIN32

/// A machine in a scratch folder: an empty home, and an install of the programs in usr/bin with
/// a small sample in usr/share/quorvane.
class TeacherFolderTest : public ::testing::Test {
protected:
    TeacherFolderTest()
        : m_home(m_temp.path() / "home"), m_homeVariable("HOME", m_home.string()),
          m_configVariable("XDG_CONFIG_HOME", std::nullopt) {
        fs::create_directories(m_home);
        fs::create_directories(bin());
        WriteFile(sample() / "Preguntas" / "Historia" / "001.txt", "H1\r\n\r\n¿Quién?\r\nYo\r\n");
        WriteFile(sample() / "datos configuracion" / "numeropreguntas.txt", "10\r\n20\r\n");
        WriteFile(sample() / "datos configuracion" / "titulo1.txt", "Examen\r\nArial\r\n14\r\n");
        WriteFile(sample() / "sonidos" / "LIST.WAV", "RIFF");
    }

    const fs::path& home() const { return m_home; }
    fs::path bin() const { return m_temp.path() / "usr" / "bin"; }
    fs::path sample() const { return m_temp.path() / "usr" / "share" / "quorvane"; }
    fs::path documents() const { return m_home / "Documentos"; }
    void nameDocumentsFolder() {
        WriteFile(m_home / ".config" / "user-dirs.dirs",
                  "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
    }

private:
    ScratchFolder m_temp;
    fs::path m_home;
    ScopedEnvironment m_homeVariable;
    ScopedEnvironment m_configVariable;
};

struct UserDirsCase {
    const char* name;
    std::string file;   ///< the user-dirs file; empty: there is none
    fs::path documents; ///< relative to the home folder; empty: the home folder itself
};

class DocumentsFolderTest : public TeacherFolderTest,
                            public ::testing::WithParamInterface<UserDirsCase> {};

TEST_P(DocumentsFolderTest, IsWhatTheUserDirsFileNames) {
    if (!GetParam().file.empty())
        WriteFile(home() / ".config" / "user-dirs.dirs", GetParam().file);
    const fs::path documents =
        GetParam().documents.empty() ? home() : home() / GetParam().documents;
    EXPECT_EQ(DocumentsFolder(), documents);
    EXPECT_EQ(TeacherFolder(), documents / "Quorvane");
}

INSTANTIATE_TEST_SUITE_P(
    ProgramFolder, DocumentsFolderTest,
    ::testing::Values(
        UserDirsCase{"NoFileIsTheHome", "", ""},
        UserDirsCase{"UnderTheHome", "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n", "Documentos"},
        UserDirsCase{"AmongCommentsAndOtherFolders",
                     "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n"
                     "  XDG_DOCUMENTS_DIR=\"$HOME/Mis documentos\"\nXDG_MUSIC_DIR=\"$HOME\"\n",
                     "Mis documentos"},
        UserDirsCase{"TheHomeItself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", ""},
        UserDirsCase{"EscapedCharacters", "XDG_DOCUMENTS_DIR=\"$HOME/Los \\\"docs\\\" \\$x\"\n",
                     "Los \"docs\" $x"},
        UserDirsCase{"TheLastLineWins",
                     "XDG_DOCUMENTS_DIR=\"$HOME/Viejo\"\nXDG_DOCUMENTS_DIR=\"$HOME/Nuevo\"\n",
                     "Nuevo"},
        UserDirsCase{"ARelativeValueIsNotTaken", "XDG_DOCUMENTS_DIR=\"Documentos\"\n", ""},
        UserDirsCase{"AnUnclosedValueIsNotTaken", "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\n", ""},
        UserDirsCase{"AnotherVariableIsNotTaken", "XDG_DOCUMENTS_DIR=\"$USER/Documentos\"\n", ""},
        UserDirsCase{"BlanksAroundTheSignAreNotTaken", "XDG_DOCUMENTS_DIR = \"$HOME/Otro\"\n", ""},
        UserDirsCase{"ALongerNameIsAnotherFolder", "XDG_DOCUMENTS_DIRS=\"$HOME/Otro\"\n", ""},
        UserDirsCase{"CrLfLineEnds", "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\r\n", "Documentos"}),
    [](const ::testing::TestParamInfo<UserDirsCase>& info) { return info.param.name; });

TEST_F(TeacherFolderTest, AnAbsoluteDocumentsFolderAndXdgConfigHomeAreTaken) {
    const fs::path config = home() / "elsewhere";
    const ScopedEnvironment configVariable("XDG_CONFIG_HOME", config.string());
    WriteFile(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs/profesora\"\n");
    EXPECT_EQ(DocumentsFolder(), fs::path("/srv/docs/profesora"));

    // A relative XDG_CONFIG_HOME is not taken: ~/.config is read instead.
    const ScopedEnvironment relative("XDG_CONFIG_HOME", "elsewhere");
    EXPECT_EQ(DocumentsFolder(), home());
}

TEST_F(TeacherFolderTest, IsMadeFromTheInstalledSampleOnTheFirstStart) {
    nameDocumentsFolder();
    const ProgramFolder folder = ProgramFolder::locate(std::nullopt, bin());

    EXPECT_EQ(folder.root(), documents() / "Quorvane");
    EXPECT_EQ(ReadFile(folder.groupFolder("Historia") / "001.txt"),
              ReadFile(sample() / "Preguntas" / "Historia" / "001.txt"));
    EXPECT_EQ(ReadFile(folder.questionCountListFile()), "10\r\n20\r\n");
    EXPECT_EQ(FolderNames(folder.configurationFolder()),
              (std::vector<std::string>{"numeropreguntas.txt", "titulo1.txt"}));
    // The sounds are not copied; they are read where they were installed. Nothing else is
    // left in the folder, no half-made copy either.
    EXPECT_EQ(FolderNames(folder.root()),
              (std::vector<std::string>{"Preguntas", "datos configuracion"}));
    EXPECT_EQ(folder.soundFile("LIST.WAV"), sample() / "sonidos" / "LIST.WAV");
    EXPECT_EQ(folder.soundFile("CONTINUAR.WAV"), folder.root() / "sonidos" / "CONTINUAR.WAV");
}

TEST_F(TeacherFolderTest, NeverTouchesWhatTheTeacherHas) {
    nameDocumentsFolder();
    const fs::path teacher = documents() / "Quorvane";
    WriteFile(teacher / "Preguntas" / "Física" / "f1.txt", "mine");
    WriteFile(teacher / "sonidos" / "LIST.WAV", "my own cue");

    const ProgramFolder first = ProgramFolder::locate(std::nullopt, bin());
    // The teacher's bank stays as it is: no sample group joins it. The settings were missing,
    // so they come from the sample.
    EXPECT_EQ(FolderNames(teacher / "Preguntas"), std::vector<std::string>{"Física"});
    EXPECT_EQ(ReadFile(teacher / "Preguntas" / "Física" / "f1.txt"), "mine");
    EXPECT_EQ(ReadFile(teacher / "datos configuracion" / "numeropreguntas.txt"), "10\r\n20\r\n");
    EXPECT_EQ(first.soundFile("LIST.WAV"), teacher / "sonidos" / "LIST.WAV");

    // Saved settings and a removed group stay so at the next start, and after a reinstall
    // with another sample.
    WriteFile(teacher / "datos configuracion" / "titulo1.txt", "Mi examen\r\nArial\r\n12\r\n");
    fs::remove(teacher / "datos configuracion" / "numeropreguntas.txt");
    WriteFile(sample() / "datos configuracion" / "titulo1.txt", "Otro\r\nArial\r\n10\r\n");
    WriteFile(sample() / "Preguntas" / "Química" / "q1.txt", "new");
    const ProgramFolder again = ProgramFolder::locate(std::nullopt, bin());
    EXPECT_EQ(again.root(), teacher);
    EXPECT_EQ(ReadFile(teacher / "datos configuracion" / "titulo1.txt"),
              "Mi examen\r\nArial\r\n12\r\n");
    EXPECT_FALSE(fs::exists(teacher / "datos configuracion" / "numeropreguntas.txt"));
    EXPECT_EQ(FolderNames(teacher / "Preguntas"), std::vector<std::string>{"Física"});
}

TEST_F(TeacherFolderTest, RemovesTheOldHalfCopiesOfKilledStartsAndCompletesTheFolder) {
    nameDocumentsFolder();
    const fs::path teacher = documents() / "Quorvane";
    const auto halfCopy = [&](const std::string& name, std::chrono::minutes age) {
        WriteFile(teacher / name / "Historia" / "001.txt", "half");
        const auto then = fs::file_time_type::clock::now() - age;
        fs::last_write_time(teacher / name, then);
        fs::last_write_time(teacher / name / "Historia", then);
    };
    // Two starts killed an hour ago while copying, one start copying now.
    halfCopy(".Preguntas.nuevo-123456789", std::chrono::minutes(60));
    halfCopy(".datos configuracion.nuevo-42", std::chrono::minutes(60));
    halfCopy(".Preguntas.nuevo-987654321", std::chrono::minutes(0));
    // Not of ours: another name, and an old link of our name to a folder elsewhere.
    halfCopy(".Preguntas.nuevo-x", std::chrono::minutes(60));
    halfCopy("Preguntas.nuevo-1", std::chrono::minutes(60));
    WriteFile(home() / "fuera" / "f.txt", "elsewhere");
    fs::create_directory_symlink(home() / "fuera", teacher / ".Preguntas.nuevo-55");

    const ProgramFolder folder = ProgramFolder::locate(std::nullopt, bin());
    EXPECT_EQ(folder.root(), teacher);
    EXPECT_EQ(FolderNames(teacher),
              (std::vector<std::string>{".Preguntas.nuevo-55", ".Preguntas.nuevo-987654321",
                                        ".Preguntas.nuevo-x", "Preguntas", "Preguntas.nuevo-1",
                                        "datos configuracion"}));
    EXPECT_EQ(ReadFile(home() / "fuera" / "f.txt"), "elsewhere");
    EXPECT_EQ(ReadFile(folder.groupFolder("Historia") / "001.txt"),
              ReadFile(sample() / "Preguntas" / "Historia" / "001.txt"));
}

TEST_F(TeacherFolderTest, SaysWhyTheFolderCouldNotBeMadeWhenHomeIsAFile) {
    const fs::path file = home().parent_path() / "casa";
    WriteFile(file, "not a folder");
    ScopedEnvironment homeIsAFile("HOME", file.string());
    const ProgramFolder folder = ProgramFolder::locate(std::nullopt, bin());
    EXPECT_EQ(folder.root(), file / "Quorvane");
    ASSERT_TRUE(folder.setupFailure());
    EXPECT_EQ(folder.setupFailure()->folder, file / "Quorvane");
    EXPECT_EQ(folder.setupFailure()->cause, std::errc::not_a_directory);
}

TEST_F(TeacherFolderTest, SaysWhyTheFolderCouldNotBeMadeInAReadOnlyDocumentsFolder) {
    if (RunningAsRoot())
        GTEST_SKIP() << "root writes into read-only folders";
    nameDocumentsFolder();
    fs::create_directories(documents());
    fs::permissions(documents(), fs::perms::owner_read | fs::perms::owner_exec);
    const ProgramFolder folder = ProgramFolder::locate(std::nullopt, bin());
    fs::permissions(documents(), fs::perms::owner_all);
    ASSERT_TRUE(folder.setupFailure());
    EXPECT_EQ(folder.setupFailure()->folder, documents() / "Quorvane");
    EXPECT_EQ(folder.setupFailure()->cause, std::errc::permission_denied);
}

TEST_F(TeacherFolderTest, SaysWhichPartOfAnUnreadableSampleCouldNotBeCopied) {
    if (RunningAsRoot())
        GTEST_SKIP() << "root reads a folder without read rights";
    nameDocumentsFolder();
    fs::permissions(sample() / "datos configuracion", fs::perms::none);
    const ProgramFolder folder = ProgramFolder::locate(std::nullopt, bin());
    fs::permissions(sample() / "datos configuracion", fs::perms::owner_all);
    EXPECT_TRUE(fs::is_directory(folder.questionBank()));
    ASSERT_TRUE(folder.setupFailure());
    EXPECT_EQ(folder.setupFailure()->folder, folder.configurationFolder());
    EXPECT_EQ(folder.setupFailure()->cause, std::errc::permission_denied);
    // Nothing half-made is left: the next start tries again.
    EXPECT_EQ(FolderNames(folder.root()), std::vector<std::string>{"Preguntas"});
}

TEST_F(TeacherFolderTest, AFolderMadeAndCompletedHasNoFailure) {
    nameDocumentsFolder();
    EXPECT_FALSE(ProgramFolder::locate(std::nullopt, bin()).setupFailure());
    EXPECT_FALSE(ProgramFolder::locate(std::nullopt, bin()).setupFailure());
    EXPECT_FALSE(ProgramFolder::locate(home() / "no existe", bin()).setupFailure());
}

TEST_F(TeacherFolderTest, StaysInTheHomeFolderWhenADocumentsFolderIsNamedLater) {
    // The first start, before the desktop's first login named a documents folder.
    const fs::path first = ProgramFolder::locate(std::nullopt, bin()).root();
    EXPECT_EQ(first, home() / "Quorvane");
    WriteFile(first / "Preguntas" / "Física" / "f1.txt", "mine");

    nameDocumentsFolder();
    fs::create_directories(documents());
    const ProgramFolder later = ProgramFolder::locate(std::nullopt, bin());
    EXPECT_EQ(later.root(), first);
    EXPECT_EQ(FolderNames(documents()), std::vector<std::string>{});

    // Once the documents folder holds a teacher's folder, that one is taken.
    fs::create_directories(documents() / "Quorvane");
    EXPECT_EQ(ProgramFolder::locate(std::nullopt, bin()).root(), documents() / "Quorvane");
}

TEST_F(TeacherFolderTest, AFolderBesideTheExecutableHoldingPreguntasWins) {
    WriteFile(bin() / "Preguntas" / "Arte" / "a1.txt", "portable");
    const ProgramFolder folder = ProgramFolder::locate(std::nullopt, bin());
    EXPECT_EQ(folder.root(), bin());
    EXPECT_EQ(FolderNames(home()), std::vector<std::string>{});
}

TEST_F(TeacherFolderTest, AGivenFolderWinsAndIsTakenAsItIs) {
    WriteFile(bin() / "Preguntas" / "Arte" / "a1.txt", "portable");
    const fs::path given = home() / "otra carpeta";
    fs::create_directories(given);

    const ProgramFolder folder = ProgramFolder::locate(given, bin());
    EXPECT_EQ(folder.root(), given);
    EXPECT_EQ(FolderNames(given), std::vector<std::string>{});
    EXPECT_EQ(FolderNames(home()), std::vector<std::string>{"otra carpeta"});
    // Its missing sounds still play from the installed sample.
    EXPECT_EQ(folder.soundFile("LIST.WAV"), sample() / "sonidos" / "LIST.WAV");
}

TEST_F(TeacherFolderTest, WithoutAnInstalledSampleNothingIsMade) {
    fs::remove_all(sample());
    const ProgramFolder folder = ProgramFolder::locate(std::nullopt, bin());
    EXPECT_EQ(folder.root(), home() / "Quorvane");
    EXPECT_EQ(FolderNames(home()), std::vector<std::string>{});
    EXPECT_EQ(folder.soundFile("LIST.WAV"), home() / "Quorvane" / "sonidos" / "LIST.WAV");
}

#endif

} // namespace
