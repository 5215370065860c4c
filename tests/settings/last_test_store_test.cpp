#include "settings/last_test_store.h"

#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class LastTestStoreTest : public ::testing::Test {
protected:
    ScratchFolder folder{"quorvane-last-test"};
    LastTestStore store{folder.path()};

    fs::path file() const { return folder.path() / LastTestStore::FileName; }
};

LastTest everyField() {
    LastTest last;
    last.group = "Geografía de España";
    last.questionCount = 25;
    last.twoColumns = true;
    last.lineBetweenColumns = false;
    last.narrowMargins = true;
    last.withoutAnswers = false;
    last.oneSided = true;
    last.answerSheets = true;
    last.bold = {true, false, std::nullopt, true, false};
    last.versions = 4;
    last.answerKey = true;
    last.parts = {{{"Historia: Edad Media", 5}, {"Matemáticas", 32767}}};
    return last;
}

TEST_F(LastTestStoreTest, AMissingFileGivesNoField) {
    EXPECT_EQ(store.load(), LastTest{});
}

TEST_F(LastTestStoreTest, SavedFieldsAreReadBackAsTheyWere) {
    const LastTest last = everyField();
    const SaveResult result = store.save(last);
    ASSERT_TRUE(result.saved) << result.error;
    EXPECT_EQ(result.fileName, "ultima-prueba.txt");
    EXPECT_EQ(store.load(), last);
}

TEST_F(LastTestStoreTest, WritesOneKeyValueLinePerStoredFieldInUtf8) {
    LastTest last;
    last.group = "Matemáticas";
    last.questionCount = 10;
    last.twoColumns = false;
    last.bold[4] = true;
    last.versions = 2;
    ASSERT_TRUE(store.save(last).saved);
    EXPECT_EQ(ReadFile(file()), "grupo=Matem\xC3\xA1ticas\r\npreguntas=10\r\ndos_columnas=0\r\n"
                                "negrita5=1\r\nversiones=2\r\n");
}

TEST_F(LastTestStoreTest, WritesEachPartAsItsCountAndGroupInTheirOrder) {
    LastTest last;
    last.parts = {{{"Zeta", 2}, {"Alfa:Beta", 7}}};
    ASSERT_TRUE(store.save(last).saved);
    EXPECT_EQ(ReadFile(file()), "parte=2:Zeta\r\nparte=7:Alfa:Beta\r\n");
}

TEST_F(LastTestStoreTest, PartsThatCouldNotBeReadBackAreLeftOut) {
    LastTest last;
    last.parts = {{{"Uno", 0}, {"", 3}, {"Dos\r", 4}, {"Tres", 5}, {"Cuatro", -1}}};
    ASSERT_TRUE(store.save(last).saved);
    LastTest expected;
    expected.parts = {{{"Tres", 5}}};
    EXPECT_EQ(store.load(), expected);
}

TEST_F(LastTestStoreTest, NoPartsAreReadBackAsNone) {
    LastTest last;
    last.parts.emplace();
    last.versions = 2;
    ASSERT_TRUE(store.save(last).saved);
    EXPECT_EQ(ReadFile(file()), "versiones=2\r\n");
    EXPECT_FALSE(store.load().parts.has_value());
}

TEST_F(LastTestStoreTest, AnUpdateChangesOnlyTheFieldsItIsGiven) {
    ASSERT_TRUE(store.save(everyField()).saved);
    LastTest changes;
    changes.group = "Otro";
    changes.lineBetweenColumns = true;
    changes.bold[2] = false;
    changes.bold[0] = false;
    changes.versions = 9;
    changes.parts.emplace(); // the parts are gone
    ASSERT_TRUE(store.update(changes).saved);
    LastTest expected = everyField();
    expected.group = "Otro";
    expected.lineBetweenColumns = true;
    expected.bold[2] = false;
    expected.bold[0] = false;
    expected.versions = 9;
    expected.parts.reset();
    EXPECT_EQ(store.load(), expected);
}

TEST_F(LastTestStoreTest, AnUpdateOfEveryFieldReplacesThemAll) {
    LastTest first;
    first.questionCount = 3;
    first.oneSided = false;
    first.answerSheets = false;
    first.answerKey = false;
    first.parts = {{{"Viejo", 1}}};
    ASSERT_TRUE(store.save(first).saved);
    ASSERT_TRUE(store.update(everyField()).saved);
    EXPECT_EQ(store.load(), everyField());
}

TEST_F(LastTestStoreTest, AnUpdateOfAFileWithDamagedLinesKeepsItsGoodOnes) {
    WriteFile(file(), "preguntas=abc\nclave=1\nnegrita3=1\nparte=x:Uno\n");
    LastTest changes;
    changes.questionCount = 12;
    ASSERT_TRUE(store.update(changes).saved);
    EXPECT_EQ(ReadFile(file()), "preguntas=12\r\nclave=1\r\nnegrita3=1\r\n");
}

TEST_F(LastTestStoreTest, AGroupNameWithALineEndIsNotStored) {
    LastTest last;
    last.group = "Uno\nversiones=9";
    last.versions = 3;
    ASSERT_TRUE(store.save(last).saved);
    LastTest expected;
    expected.versions = 3;
    EXPECT_EQ(store.load(), expected);
}

TEST_F(LastTestStoreTest, AFailedSaveLeavesTheOldFileWhole) {
    ASSERT_TRUE(store.save(everyField()).saved);
    const std::string before = ReadFile(file());
    fs::permissions(file(),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    LastTest other;
    other.versions = 7;
    const SaveResult result = store.save(other);
    EXPECT_FALSE(result.saved);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(ReadFile(file()), before);
}

TEST_F(LastTestStoreTest, AMissingFolderIsAFailedSave) {
    const LastTestStore nowhere(folder.path() / "no-such-folder");
    EXPECT_FALSE(nowhere.save(everyField()).saved);
}

// Each damaged line is passed over on its own; the good lines around it still count.
struct DamagedCase {
    const char* name;
    std::string line;
};

class DamagedLine : public LastTestStoreTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedLine, IsPassedOverAndTheOtherLinesKept) {
    WriteFile(file(), "grupo=Historia\r\n" + GetParam().line + "\r\nclave=1\r\n");
    LastTest expected;
    expected.group = "Historia";
    expected.answerKey = true;
    EXPECT_EQ(store.load(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    LastTestStore, DamagedLine,
    ::testing::Values(
        DamagedCase{"UnknownKey", "colores=rojo"}, DamagedCase{"NoEquals", "preguntas 12"},
        DamagedCase{"CountZero", "preguntas=0"}, DamagedCase{"CountNegative", "preguntas=-5"},
        DamagedCase{"CountTooLarge", "preguntas=32768"},
        DamagedCase{"CountWithText", "preguntas=12a"},
        DamagedCase{"CountWithBlank", "preguntas= 12"}, DamagedCase{"CountEmpty", "preguntas="},
        DamagedCase{"VersionsZero", "versiones=0"}, DamagedCase{"BoolWord", "dos_columnas=si"},
        DamagedCase{"BoolTwo", "sin_respuestas=2"}, DamagedCase{"BoldOfNoRow", "negrita6=1"},
        DamagedCase{"BoldOfRowZero", "negrita0=1"}, DamagedCase{"EmptyGroupAfter", "negrita1="},
        DamagedCase{"KeyCaseDiffers", "CLAVE=0"},
        DamagedCase{"BinaryBytes", std::string("\0\xFF\x01=\x02", 5)}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

TEST_F(LastTestStoreTest, AnEmptyGroupIsNoGroup) {
    WriteFile(file(), "grupo=\r\npreguntas=8\r\n");
    LastTest expected;
    expected.questionCount = 8;
    EXPECT_EQ(store.load(), expected);
}

TEST_F(LastTestStoreTest, AFolderInThePlaceOfTheFileGivesNoField) {
    fs::create_directory(file());
    EXPECT_EQ(store.load(), LastTest{});
}

TEST_F(LastTestStoreTest, LinesBeyondTheCapAreNotRead) {
    std::string bytes;
    for (std::size_t n = 0; n < LastTestStore::MaxLines; ++n)
        bytes += "relleno=" + std::to_string(n) + "\n";
    WriteFile(file(), bytes + "versiones=5\n");
    EXPECT_EQ(store.load(), LastTest{});
    WriteFile(file(), "versiones=5\n" + bytes);
    EXPECT_EQ(store.load().versions, std::optional<std::int16_t>(5));
}

TEST_F(LastTestStoreTest, ALaterGoodLineOfTheSameKeyWins) {
    WriteFile(file(), "versiones=2\nversiones=6\nversiones=x\n");
    EXPECT_EQ(store.load().versions, std::optional<std::int16_t>(6));
}

} // namespace
