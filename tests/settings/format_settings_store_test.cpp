#include "settings/format_settings_store.h"

#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A configuration folder under the system's temporary folder, removed with all it holds.
class ConfigurationFolder : public ScratchFolder {
public:
    ConfigurationFolder() : ScratchFolder("quorvane-settings") {}

    void write(const std::string& name, const std::string& bytes) const {
        WriteFile(path() / name, bytes);
    }

    std::string read(const std::string& name) const { return ReadFile(path() / name); }

    // Every entry of the folder with its bytes (folders as "<folder>").
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> all;
        for (const fs::directory_entry& entry : fs::directory_iterator(path())) {
            const std::string name = entry.path().filename().string();
            all[name] = entry.is_directory() ? "<folder>" : read(name);
        }
        return all;
    }
};

const char* const AllFileNames[] = {
    "titulo1.txt",    "titulo2.txt",         "titulo3.txt",         "preguntas.txt",
    "respuestas.txt", "posiblestitulo1.txt", "posiblestitulo2.txt", "posiblestitulo3.txt"};

FormatRow row(std::string title, std::string font, std::string size, bool bold = false) {
    FormatRow r;
    r.titleText = std::move(title);
    r.fontName = std::move(font);
    r.sizeText = std::move(size);
    r.bold = bold;
    return r;
}

TEST(FormatSettingsStore, NamesTheFilesOfEachRow) {
    EXPECT_EQ(FormatSettingsStore::settingsFileName(0), "titulo1.txt");
    EXPECT_EQ(FormatSettingsStore::settingsFileName(1), "titulo2.txt");
    EXPECT_EQ(FormatSettingsStore::settingsFileName(2), "titulo3.txt");
    EXPECT_EQ(FormatSettingsStore::settingsFileName(3), "preguntas.txt");
    EXPECT_EQ(FormatSettingsStore::settingsFileName(4), "respuestas.txt");
    EXPECT_EQ(FormatSettingsStore::settingsFileName(5), "");
    EXPECT_EQ(FormatSettingsStore::settingsFileName(-1), "");
    EXPECT_EQ(FormatSettingsStore::titleChoicesFileName(0), "posiblestitulo1.txt");
    EXPECT_EQ(FormatSettingsStore::titleChoicesFileName(1), "posiblestitulo2.txt");
    EXPECT_EQ(FormatSettingsStore::titleChoicesFileName(2), "posiblestitulo3.txt");
    EXPECT_EQ(FormatSettingsStore::titleChoicesFileName(3), "");
}

// ---- saveRow: the bytes of each layout ----------------------------------------------------

struct SaveCase {
    const char* name;
    std::int16_t r;
    FormatRow row;
    std::string file;
    std::string bytes;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

class SaveRowLayout : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveRowLayout, WritesExactlyTheseBytesAndTouchesNoOtherFile) {
    const SaveCase& c = GetParam();
    ConfigurationFolder folder;
    for (const char* name : AllFileNames)
        folder.write(name, std::string("old ") + name + "\r\n");
    std::map<std::string, std::string> expected = folder.contents();
    expected[c.file] = c.bytes;

    const SaveResult result = FormatSettingsStore(folder.path()).saveRow(c.r, c.row);

    EXPECT_TRUE(result.saved) << result.error;
    EXPECT_EQ(result.fileName, c.file);
    EXPECT_EQ(folder.contents(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRowLayout,
    ::testing::Values(
        SaveCase{"Title1", 0, row("Examen", "Arial", "12"), "titulo1.txt",
                 "Examen\r\nArial\r\n12\r\n"},
        // Windows-1252: º is BA, ñ is F1; blanks at either end are kept.
        SaveCase{"Title2WithBlanksAtEitherEnd", 1, row("  2º ESO Año ", " Arial", "12 "),
                 "titulo2.txt", "  2\xBA ESO A\xF1o \r\n Arial\r\n12 \r\n"},
        SaveCase{"EmptyTitle3", 2, row("", "Courier New", "10"), "titulo3.txt",
                 "\r\nCourier New\r\n10\r\n"},
        SaveCase{"AllEmpty", 2, row("", "", ""), "titulo3.txt", "\r\n\r\n\r\n"},
        // Rows 3 and 4 have no title line, and bold is never stored.
        SaveCase{"Questions", 3, row("ignored", "Verdana", "11", true), "preguntas.txt",
                 "Verdana\r\n11\r\n"},
        SaveCase{"Answers", 4, row("ignored", "Fuente Inexistente", "doce", true), "respuestas.txt",
                 "Fuente Inexistente\r\ndoce\r\n"},
        SaveCase{"LineEndsInsideValuesBecomeBlanks", 0, row("Examen\r\nfinal\r", "A\nB", "1\r2"),
                 "titulo1.txt", "Examen  final \r\nA B\r\n1 2\r\n"},
        // A character Windows-1252 cannot carry: the file is UTF-8 with its byte-order mark.
        SaveCase{"UnencodableCharacterGivesUtf8", 0, row("Ω €", "Arial", "12"), "titulo1.txt",
                 "\xEF\xBB\xBF\xCE\xA9 \xE2\x82\xAC\r\nArial\r\n12\r\n"}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

// ---- loadAll: what each file layout supplies -----------------------------------------------

using Field = std::optional<std::string>;

struct LoadCase {
    const char* name;
    int r;
    std::string bytes;
    Field titleText;
    Field fontName;
    Field sizeText;
};

void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadAllLayout : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadAllLayout, SuppliesEachFieldWhoseLineIsThere) {
    const LoadCase& c = GetParam();
    ConfigurationFolder folder;
    folder.write(FormatSettingsStore::settingsFileName(c.r), c.bytes);

    const auto rows = FormatSettingsStore(folder.path()).loadAll();

    for (int r = 0; r < FormatRowCount; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const LoadedFormatRow& loaded = rows[static_cast<std::size_t>(r)];
        const bool own = r == c.r;
        EXPECT_EQ(loaded.titleText, own ? c.titleText : std::nullopt);
        EXPECT_EQ(loaded.fontName, own ? c.fontName : std::nullopt);
        EXPECT_EQ(loaded.sizeText, own ? c.sizeText : std::nullopt);
        EXPECT_THAT(loaded.titleChoices, IsEmpty());
    }
}

const std::nullopt_t None = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadAllLayout,
    ::testing::Values(
        LoadCase{"TitleWithCrLf", 0, "Examen\r\nArial\r\n12\r\n", "Examen", "Arial", "12"},
        LoadCase{"LastLineWithoutLineEnd", 1, "Examen\r\nArial\r\n12", "Examen", "Arial", "12"},
        LoadCase{"LoneCrEndsALine", 2, "Examen\rArial\r12\r", "Examen", "Arial", "12"},
        LoadCase{"BlanksKeptAndNoQuotesTaken", 0, "  \"Examen\" \r\n Arial \r\n12 \r\n",
                 "  \"Examen\" ", " Arial ", "12 "},
        LoadCase{"EmptyLinesAreEmptyValues", 0, "\r\n\r\n\r\n", "", "", ""},
        LoadCase{"LoneLfEndsALine", 0, "Examen\nArial\n12\n", "Examen", "Arial", "12"},
        LoadCase{"EveryLineEndInOneFile", 1, "Examen\r\nArial\n12\r", "Examen", "Arial", "12"},
        LoadCase{"LfAfterCrLfIsAnEmptyLine", 2, "Examen\r\n\nArial", "Examen", "", "Arial"},
        LoadCase{"OneLine", 0, "Examen\r\n", "Examen", None, None},
        LoadCase{"TwoLines", 1, "Examen\r\nArial\r\n", "Examen", "Arial", None},
        LoadCase{"EmptyFile", 2, "", None, None, None},
        LoadCase{"LinesBeyondTheLayoutAreIgnored", 0, "T\r\nF\r\nS\r\nmore\r\nand more\r\n", "T",
                 "F", "S"},
        LoadCase{"QuestionsTwoLines", 3, "Verdana\r\n11\r\n", None, "Verdana", "11"},
        LoadCase{"QuestionsThirdLineIgnored", 3, "Verdana\r\n11\r\nextra\r\n", None, "Verdana",
                 "11"},
        LoadCase{"AnswersSizeAsAWord", 4, "Fuente Inexistente\r\ndoce\r\n", None,
                 "Fuente Inexistente", "doce"},
        LoadCase{"AnswersShort", 4, "Arial", None, "Arial", None},
        LoadCase{"Windows1252", 0, "\xC1rbol\r\nA\xF1o\r\n\x80\r\n", "Árbol", "Año", "€"},
        LoadCase{"Utf8WithByteOrderMark", 0, "\xEF\xBB\xBF\xC3\x81rbol\r\nArial\r\n12\r\n", "Árbol",
                 "Arial", "12"},
        LoadCase{"Utf8WithoutByteOrderMark", 1, "\xC3\x81rbol\r\nA\xC3\xB1o\r\n12\r\n", "Árbol",
                 "Año", "12"},
        // Any bytes at all: NUL, an undefined Windows-1252 byte, a high byte.
        LoadCase{"Binary", 0, std::string("\x00\x81\xFF\r\n\x01\x02\r\n\x7F", 10),
                 std::string("\x00\xC2\x81\xC3\xBF", 5), "\x01\x02", "\x7F"}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

TEST(LoadAll, ReadsOnlyTheFirstLinesOfAHugeFile) {
    ConfigurationFolder folder;
    const std::string longLine(3 << 20, 'x');
    folder.write("titulo1.txt", "T\r\nF\r\nS\r\n" + longLine + "\r\n" + longLine);
    folder.write("titulo2.txt", longLine);
    const auto rows = FormatSettingsStore(folder.path()).loadAll();
    EXPECT_EQ(rows[0].titleText, "T");
    EXPECT_EQ(rows[0].fontName, "F");
    EXPECT_EQ(rows[0].sizeText, "S");
    // A line keeps its first 64 KiB.
    EXPECT_EQ(rows[1].titleText, std::string(64 * 1024, 'x'));
    EXPECT_EQ(rows[1].fontName, std::nullopt);
}

TEST(LoadAll, TakesEveryLineOfATitleChoicesFileForItsOwnRowOnly) {
    ConfigurationFolder folder;
    folder.write("posiblestitulo1.txt", "Examen final\r\n\r\n  Recuperación \r\n");
    folder.write("posiblestitulo2.txt", "a\nb\rc");
    folder.write("posiblestitulo3.txt", "\r\n");
    const auto rows = FormatSettingsStore(folder.path()).loadAll();

    EXPECT_THAT(rows[0].titleChoices, ElementsAre("Examen final", "", "  Recuperación "));
    EXPECT_THAT(rows[1].titleChoices, ElementsAre("a", "b", "c"));
    EXPECT_THAT(rows[2].titleChoices, ElementsAre(""));
    for (const LoadedFormatRow& loaded : rows) {
        EXPECT_EQ(loaded.titleText, std::nullopt);
        EXPECT_EQ(loaded.fontName, std::nullopt);
    }
    EXPECT_THAT(rows[3].titleChoices, IsEmpty());
    EXPECT_THAT(rows[4].titleChoices, IsEmpty());
}

TEST(LoadAll, KeepsDuplicateChoicesInFileOrderUpToTheFirstThousand) {
    ConfigurationFolder folder;
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string choice = "Examen " + std::to_string(i % 7);
        bytes += choice + "\r\n";
        if (i < 1000)
            expected.push_back(choice);
    }
    folder.write("posiblestitulo3.txt", bytes);
    folder.write("posiblestitulo1.txt", "Examen final\r\n");
    const auto rows = FormatSettingsStore(folder.path()).loadAll();
    EXPECT_THAT(rows[2].titleChoices, ElementsAreArray(expected));
    EXPECT_TRUE(rows[2].titleChoicesCut);
    EXPECT_THAT(rows[0].titleChoices, ElementsAre("Examen final"));
    EXPECT_FALSE(rows[0].titleChoicesCut);
}

TEST(LoadAll, ReadsTheFirstMebibyteOfAHugeTitleChoicesFileAndSaysSo) {
    ConfigurationFolder folder;
    // 6 MB in lines of 2,000 bytes: the first MiB holds 523 whole lines and part of one more.
    const std::string line(2000, 't');
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += line + "\r\n";
    folder.write("posiblestitulo1.txt", bytes);
    folder.write("posiblestitulo2.txt", "Examen\r\nControl\r\n");
    const auto rows = FormatSettingsStore(folder.path()).loadAll();
    ASSERT_EQ(rows[0].titleChoices.size(), 524u);
    EXPECT_EQ(rows[0].titleChoices.front(), line);
    EXPECT_EQ(rows[0].titleChoices.back(), std::string((1u << 20) - 523 * 2002, 't'));
    EXPECT_TRUE(rows[0].titleChoicesCut);
    EXPECT_FALSE(rows[1].titleChoicesCut);
}

TEST(LoadAll, AMissingFolderSuppliesNothing) {
    ConfigurationFolder folder;
    const auto rows = FormatSettingsStore(folder.path() / "no existe").loadAll();
    for (const LoadedFormatRow& loaded : rows) {
        EXPECT_EQ(loaded.titleText, std::nullopt);
        EXPECT_EQ(loaded.fontName, std::nullopt);
        EXPECT_EQ(loaded.sizeText, std::nullopt);
        EXPECT_THAT(loaded.titleChoices, IsEmpty());
    }
}

TEST(LoadAll, GoesOnPastFilesThatCannotBeRead) {
    ConfigurationFolder folder;
    fs::create_directory(folder.path() / "titulo1.txt");
    fs::create_directory(folder.path() / "posiblestitulo1.txt");
    folder.write("titulo2.txt", "Dos\r\nArial\r\n12\r\n");
    folder.write("respuestas.txt", "Georgia\r\n9\r\n");
    folder.write("posiblestitulo2.txt", "Uno\r\n");
    const auto rows = FormatSettingsStore(folder.path()).loadAll();
    EXPECT_EQ(rows[0].titleText, std::nullopt);
    EXPECT_THAT(rows[0].titleChoices, IsEmpty());
    EXPECT_EQ(rows[1].titleText, "Dos");
    EXPECT_EQ(rows[1].sizeText, "12");
    EXPECT_EQ(rows[3].fontName, std::nullopt);
    EXPECT_EQ(rows[4].fontName, "Georgia");
    EXPECT_EQ(rows[4].sizeText, "9");
    EXPECT_THAT(rows[1].titleChoices, ElementsAre("Uno"));
}

// ---- saveRow failures ------------------------------------------------------------------------

TEST(SaveRow, FailsIntoAMissingFolderAndCreatesNothing) {
    ConfigurationFolder folder;
    const fs::path missing = folder.path() / "datos configuracion";
    const SaveResult result = FormatSettingsStore(missing).saveRow(1, row("T", "F", "12"));
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.fileName, "titulo2.txt");
    EXPECT_FALSE(result.error.empty());
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_THAT(folder.contents(), IsEmpty());
}

TEST(SaveRow, FailsWhenTheSettingsFileIsAFolderAndLeavesItAlone) {
    ConfigurationFolder folder;
    fs::create_directory(folder.path() / "preguntas.txt");
    const SaveResult result = FormatSettingsStore(folder.path()).saveRow(3, row("", "F", "12"));
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.fileName, "preguntas.txt");
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(folder.contents(),
              (std::map<std::string, std::string>{{"preguntas.txt", "<folder>"}}));
}

TEST(SaveRow, FailsIntoAReadOnlyFolderAndKeepsTheOldFileWhole) {
#ifdef _WIN32
    GTEST_SKIP() << "the read-only attribute of a Windows folder does not stop new files in it";
#endif
    ConfigurationFolder folder;
    folder.write("titulo1.txt", "Viejo\r\nArial\r\n12\r\n");
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const SaveResult result = FormatSettingsStore(folder.path()).saveRow(0, row("Nuevo", "F", "9"));
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.fileName, "titulo1.txt");
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(folder.contents(),
              (std::map<std::string, std::string>{{"titulo1.txt", "Viejo\r\nArial\r\n12\r\n"}}));
}

TEST(SaveRow, RefusesARowThatDoesNotExist) {
    ConfigurationFolder folder;
    for (std::int16_t r : {std::int16_t{-1}, std::int16_t{5}, std::int16_t{32767}}) {
        const SaveResult result = FormatSettingsStore(folder.path()).saveRow(r, row("T", "F", "S"));
        EXPECT_FALSE(result.saved);
        EXPECT_EQ(result.fileName, "");
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_THAT(folder.contents(), IsEmpty());
}

// ---- the round trip ---------------------------------------------------------------------------

TEST(FormatSettingsStore, LoadsBackEveryRowAsSavedExceptBold) {
    ConfigurationFolder folder;
    const FormatSettingsStore store(folder.path());
    const FormatRows saved = {
        row("  Examen de Física  ", "Fuente Que No Existe", "doce", true),
        row("", "Times New Roman", "10,5", true),
        row(" ", " Arial", "", true),
        row("not stored", "Verdana", " 11 ", true),
        row("not stored", "Ω Symbol", "veinte", true),
    };
    for (std::int16_t r = 0; r < FormatRowCount; ++r)
        ASSERT_TRUE(store.saveRow(r, saved[static_cast<std::size_t>(r)]).saved) << r;
    // Saving again replaces the file rather than appending to it.
    ASSERT_TRUE(store.saveRow(0, saved[0]).saved);

    const auto loaded = store.loadAll();
    for (std::size_t r = 0; r < FormatRowCount; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const bool title = r < TitleRowCount;
        EXPECT_EQ(loaded[r].titleText, title ? Field(saved[r].titleText) : std::nullopt);
        EXPECT_EQ(loaded[r].fontName, saved[r].fontName);
        EXPECT_EQ(loaded[r].sizeText, saved[r].sizeText);
        EXPECT_THAT(loaded[r].titleChoices, IsEmpty());
    }
    // Saving never writes a title choices file.
    for (int r = 0; r < TitleRowCount; ++r)
        EXPECT_FALSE(fs::exists(folder.path() / FormatSettingsStore::titleChoicesFileName(r)));
}

} // namespace
