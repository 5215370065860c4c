#include "bank/program_folder.h"

#include "bank_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, EveryDataPathLiesBeneathTheRoot) {
    const ProgramFolder folder(fs::path("/opt/quorvane"));
    EXPECT_EQ(folder.questionBank(), fs::path("/opt/quorvane/Preguntas"));
    EXPECT_EQ(folder.groupFolder("Geografía"), fs::path("/opt/quorvane/Preguntas/Geografía"));
    EXPECT_EQ(folder.configurationFolder(), fs::path("/opt/quorvane/datos configuracion"));
    EXPECT_EQ(folder.questionCountListFile(),
              fs::path("/opt/quorvane/datos configuracion/numeropreguntas.txt"));
    EXPECT_EQ(folder.soundFile("LIST.WAV"), fs::path("/opt/quorvane/sonidos/LIST.WAV"));
}

TEST(ProgramFolder, OfTheRunningExecutableIsTheFolderHoldingIt) {
    const ProgramFolder folder = ProgramFolder::ofRunningExecutable();
    EXPECT_TRUE(folder.root().is_absolute());
    EXPECT_TRUE(fs::is_regular_file(folder.root() / "bank_tests")) << folder.root();
}

TEST(PathFromUtf8, NamesOfAnyCharactersReachTheSameFile) {
    ScratchFolder temp;
    const std::string names[] = {"árbol ñandú", "comillas \"dobles\" y 'simples'", "a & b < c > d",
                                 "  espacios  ", "日本"};
    for (const std::string& name : names) {
        const fs::path path = temp.path() / PathFromUtf8(name);
        WriteFile(path, "x");
        EXPECT_TRUE(fs::is_regular_file(path)) << name;
        EXPECT_EQ(Utf8FromPath(path.filename()), name);
    }
}

} // namespace
