#include "bank/name_order.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct OrderCase {
    const char* name;
    std::string first;
    std::string second; // sorts after first
};

std::ostream& operator<<(std::ostream& os, const OrderCase& c) {
    return os << c.name;
}

class ListingOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(ListingOrder, PutsTheFirstNameBeforeTheSecond) {
    EXPECT_TRUE(ListingOrderLess(GetParam().first, GetParam().second));
    EXPECT_FALSE(ListingOrderLess(GetParam().second, GetParam().first));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ListingOrder,
    testing::Values(OrderCase{"CaseIsIgnored", "A", "b"},
                    OrderCase{"CaseIgnoredWhereBytesDiffer", "a2", "B"},
                    OrderCase{"SameLettersThenExactBytes", "Historia", "historia"},
                    OrderCase{"AccentedLetterSortsWithItsBase", "Árbol", "Botánica"},
                    OrderCase{"AccentedAfterPlainOnlyAsTieBreak", "arbol", "árbol"},
                    OrderCase{"AccentInsideTheName", "Geografía", "Geografib"},
                    OrderCase{"EnyeFollowsN", "nube", "ñu"},
                    OrderCase{"EnyeBeforeO", "Ñandú", "oso"},
                    OrderCase{"CapitalEnyeAsSmall", "Ñu", "ñv"},
                    OrderCase{"ShorterNameFirst", "Mat", "matemáticas"},
                    OrderCase{"DigitsBeforeLetters", "10 preguntas", "a"},
                    OrderCase{"DigitsByCharacter", "10", "9"},
                    OrderCase{"OtherCharactersAfterAscii", "zz", "Ωmega"},
                    OrderCase{"InvalidBytesLast", "Ωmega", "\xFF"},
                    OrderCase{"LongSharedStartThenCase", "pregunta0041a", "pregunta0041B"},
                    OrderCase{"SharedStartThenDigits", "pregunta0041", "pregunta0042"},
                    OrderCase{"PartingInsideACharacter", "xè", "xé"},
                    OrderCase{"PartingInsideACharacterAfterAccents", "ñé1", "ñè2"}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(ListingOrder, EqualNamesAreNotLess) {
    EXPECT_FALSE(ListingOrderLess("Ciencias", "Ciencias"));
    EXPECT_FALSE(ListingOrderLess("", ""));
    EXPECT_TRUE(ListingOrderLess("", "a"));
}

} // namespace
