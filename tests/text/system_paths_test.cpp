#include "text/system_paths.h"

#include "support/scoped_environment.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(PathFromUtf8, NamesOfAnyCharactersReachTheSameFile) {
    ScratchFolder temp;
#ifdef _WIN32
    // Windows allows no " < > in a name and drops spaces at its end.
    const std::string names[] = {"árbol ñandú", "comillas 'simples'", "a & b", "  espacios",
                                 "日本",        "Ωμέγα € œ"};
#else
    const std::string names[] = {"árbol ñandú", "comillas \"dobles\" y 'simples'", "a & b < c > d",
                                 "  espacios  ", "日本"};
#endif
    for (const std::string& name : names) {
        const fs::path path = temp.path() / PathFromUtf8(name);
        WriteFile(path, "x");
        EXPECT_TRUE(fs::is_regular_file(path)) << name;
        EXPECT_EQ(Utf8FromPath(path.filename()), name);
    }
}

#ifdef _WIN32
TEST(SystemFolders, TheUsersDocumentsAndProfileFoldersAreAskedOfTheSystem) {
    const fs::path documents = DocumentsFolder();
    const std::optional<fs::path> home = HomeFolder();
    ASSERT_TRUE(home);
    EXPECT_TRUE(documents.is_absolute() && fs::is_directory(documents)) << documents;
    EXPECT_TRUE(home->is_absolute() && fs::is_directory(*home)) << *home;
}

#else
TEST(HomeFolder, TakesAnAbsoluteHomeElseTheAccountsFolder) {
    ScratchFolder tmp;
    {
        ScopedEnvironment home("HOME", tmp.path().string());
        EXPECT_EQ(HomeFolder(), tmp.path());
    }
    {
        // Where nothing can be made, the folders under it then say why.
        ScopedEnvironment home("HOME", "/no/existe/casa");
        EXPECT_EQ(HomeFolder(), fs::path("/no/existe/casa"));
    }
    ScopedEnvironment home("HOME", "relativa");
    const std::optional<fs::path> account = HomeFolder();
    ASSERT_TRUE(account);
    EXPECT_TRUE(account->is_absolute());
    EXPECT_TRUE(fs::is_directory(*account));
}

// The documents folder stands on the same home folder as everything else, also when $HOME is
// relative or empty: a document kept there and the teacher's own folder never part ways.
TEST(DocumentsFolder, WithoutAUserDirsFileIsTheHomeFolderOfTheOneRule) {
    ScratchFolder tmp;
    const ScopedEnvironment config("XDG_CONFIG_HOME", tmp.path().string());
    for (const char* home : {"relativa", "/no/existe/casa", ""}) {
        const ScopedEnvironment variable("HOME", std::string(home));
        const std::optional<fs::path> account = HomeFolder();
        ASSERT_TRUE(account) << home;
        EXPECT_EQ(DocumentsFolder(), *account) << home;
    }
    const ScopedEnvironment variable("HOME", tmp.path().string());
    EXPECT_EQ(DocumentsFolder(), tmp.path());
}
#endif

} // namespace
