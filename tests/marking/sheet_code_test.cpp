#include "marking/sheet_code.h"

#include <gtest/gtest.h>

namespace {

TEST(SheetCode, ReadsBackWhatItWrites) {
    const SheetCode plain{"3f9a2c1d07b4e6a8", "C", 2, 3, std::nullopt};
    EXPECT_EQ(SheetCodeText(plain), "QV1;3f9a2c1d07b4e6a8;C;2/3");
    EXPECT_EQ(ReadSheetCode(SheetCodeText(plain)), plain);
    const SheetCode personal{"3f9a2c1d07b4e6a8", "A", 1, 1, std::string("12;B ñ")};
    EXPECT_EQ(SheetCodeText(personal), "QV1;3f9a2c1d07b4e6a8;A;1/1;12;B ñ");
    EXPECT_EQ(ReadSheetCode(SheetCodeText(personal)), personal);
}

struct ForeignCode {
    const char* name;
    const char* text;
};

class ReadForeignCode : public testing::TestWithParam<ForeignCode> {};

TEST_P(ReadForeignCode, NamesNoSheet) {
    EXPECT_EQ(ReadSheetCode(GetParam().text), std::nullopt);
}

const ForeignCode ForeignCodes[] = {
    {"Empty", ""},
    {"AnAddress", "https://example.org/hoja"},
    {"OtherPrefix", "QV2;3f9a2c1d07b4e6a8;A;1/1"},
    {"ShortExam", "QV1;3f9a;A;1/1"},
    {"NoVersion", "QV1;3f9a2c1d07b4e6a8;;1/1"},
    {"LowerVersion", "QV1;3f9a2c1d07b4e6a8;a;1/1"},
    {"NoPages", "QV1;3f9a2c1d07b4e6a8;A"},
    {"PageZero", "QV1;3f9a2c1d07b4e6a8;A;0/1"},
    {"PageBeyond", "QV1;3f9a2c1d07b4e6a8;A;3/2"},
    {"PageSigned", "QV1;3f9a2c1d07b4e6a8;A;+1/2"},
    {"PageNotANumber", "QV1;3f9a2c1d07b4e6a8;A;1x/2"},
    {"EmptyStudent", "QV1;3f9a2c1d07b4e6a8;A;1/2;"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadForeignCode, testing::ValuesIn(ForeignCodes),
                         [](const testing::TestParamInfo<ForeignCode>& info) {
                             return info.param.name;
                         });

} // namespace
