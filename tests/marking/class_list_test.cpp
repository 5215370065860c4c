#include "marking/class_list.h"

#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct GoodList {
    const char* name;
    std::string bytes;
    std::vector<ClassStudent> students;
};

class ReadGoodClassList : public testing::TestWithParam<GoodList> {};

TEST_P(ReadGoodClassList, GivesTheStudentsInOrder) {
    const ClassListReading reading = ReadClassList(GetParam().bytes);
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(reading.students, GetParam().students);
}

const std::vector<ClassStudent> Two = {{"1001", "Núñez Ruiz, Ana"}, {"1002", "Peña Gil, Íñigo"}};

const GoodList GoodLists[] = {
    {"SemicolonWindows1252WithHeading",
     "N\xBA;Apellidos y nombre\r\n1001;N\xFA\xF1"
     "ez Ruiz, Ana\r\n1002;Pe\xF1"
     "a Gil, \xCD\xF1igo\r\n",
     Two},
    {"SemicolonUtf8WithByteOrderMark",
     "\xEF\xBB\xBF"
     "1001;Núñez Ruiz, Ana\n1002;Peña Gil, Íñigo\n",
     Two},
    {"CommaWithQuotedNames", "1001,\"Núñez Ruiz, Ana\"\n1002,\"Peña Gil, Íñigo\"", Two},
    {"CommaWithSurnameAndNameApart", "1001,Núñez Ruiz,Ana\r1002, Peña Gil , Íñigo\r", Two},
    {"SpacesBlankLinesAndEmptyRows",
     "\n\n  1001 ;  Núñez Ruiz, Ana \n;;\n\n1002;Peña Gil, Íñigo;3ºB\n", Two},
    {"QuotesInsideAQuotedName", "7;\"O\"\"Neill, Sean\"\n", {{"7", "O\"Neill, Sean"}}},
    {"NumbersWithLettersAndLeadingZeros",
     "0042;Ruiz, Ana\nX-12;Gil, Luis\n",
     {{"0042", "Ruiz, Ana"}, {"X-12", "Gil, Luis"}}},
    {"FirstLineWithADigitIsAStudent", "5;Uno\n6;Dos\n", {{"5", "Uno"}, {"6", "Dos"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadGoodClassList, testing::ValuesIn(GoodLists),
                         [](const testing::TestParamInfo<GoodList>& info) {
                             return info.param.name;
                         });

struct BadList {
    const char* name;
    std::string bytes;
    const char* error;
};

class ReadBadClassList : public testing::TestWithParam<BadList> {};

TEST_P(ReadBadClassList, RefusesItWithTheLineAtFault) {
    const ClassListReading reading = ReadClassList(GetParam().bytes);
    EXPECT_EQ(reading.error, GetParam().error);
    EXPECT_TRUE(reading.students.empty());
}

const BadList BadLists[] = {
    {"Empty", "", "la lista de la clase no tiene ningún alumno"},
    {"HeadingOnly", "Número;Nombre\r\n", "la lista de la clase no tiene ningún alumno"},
    {"NumberTwice", "1;Ana\n2;Luis\n1;Eva\n", "línea 3: el número 1 ya está en la línea 1"},
    {"NoName", "1;Ana\n2;\n", "línea 2: falta el nombre del alumno 2"},
    {"NoNumber", "1;Ana\n;Luis\n", "línea 2: falta el número del alumno"},
    {"NumberTooLong", "1;Ana\n123456789012345678901234567890123;Luis\n",
     "línea 2: el número «12345678901234567890123456789012…» es demasiado largo (32 caracteres "
     "como mucho)"},
    {"ControlCharacter", "1;Ana\x01\n",
     "línea 1: hay un carácter de control en el número o en el nombre"},
    {"LineCountedInsideQuotes", "1;\"Ruiz,\nAna\"\n1;Eva\n",
     "línea 3: el número 1 ya está en la línea 1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadBadClassList, testing::ValuesIn(BadLists),
                         [](const testing::TestParamInfo<BadList>& info) {
                             return info.param.name;
                         });

TEST(ReadClassListFile, ReadsAFileAndRefusesAMissingOneOrAFolder) {
    ScratchFolder folder;
    WriteFile(folder.path() / "clase.csv", "1001;N\xFA\xF1"
                                           "ez Ruiz, Ana\r\n");
    const ClassListReading reading = ReadClassListFile(folder.path() / "clase.csv");
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.students, (std::vector<ClassStudent>{{"1001", "Núñez Ruiz, Ana"}}));
    EXPECT_EQ(ReadClassListFile(folder.path() / "otra.csv").error,
              "no se puede leer la lista de la clase");
    EXPECT_EQ(ReadClassListFile(folder.path()).error, "no se puede leer la lista de la clase");
    const auto huge = folder.path() / "enorme.csv";
    WriteFile(huge, "1;A\n");
    std::filesystem::resize_file(huge, MaxClassListBytes + 1);
    EXPECT_EQ(ReadClassListFile(huge).error,
              "la lista de la clase es demasiado grande (más de 16 MiB)");
}

} // namespace
