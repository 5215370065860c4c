#include "common/tool_output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OneLine, TurnsEveryControlCharacterIntoAQuestionMarkAndKeepsTheRest) {
    EXPECT_EQ(OneLine("no existe «Geografía»"), "no existe «Geografía»");
    EXPECT_EQ(OneLine("uno\ndos\rtres\tcuatro"), "uno?dos?tres?cuatro");
    EXPECT_EQ(OneLine(std::string("a\0b\x1b[2J\x7f", 8)), "a?b?[2J?");
    EXPECT_EQ(OneLine(""), "");
}

} // namespace
