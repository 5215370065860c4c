#include "interchange/aiken_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Answers = std::vector<std::string>;

TEST(ReadAiken, TakesEveryQuestionWithTheRightAnswerFirst) {
    const ReadQuestionsResult result = ReadAiken("¿Cuál es la capital de Francia?\n"
                                                 "A) París\n"
                                                 "B) Lyon\n"
                                                 "C) Marsella\n"
                                                 "ANSWER: A\n"
                                                 "\n"
                                                 "¿Qué río pasa\r\n"
                                                 "  por Sevilla?\r\n"
                                                 "A. El Ebro\r\n"
                                                 "B.El Guadalquivir\r\n"
                                                 "\r\n"
                                                 "C.\tEl Tajo\r\n"
                                                 "ANSWER:B\r\n");
    ASSERT_TRUE(result.skipped.empty()) << result.skipped.front().reason;
    ASSERT_EQ(result.questions.size(), 2u);
    EXPECT_EQ(result.questions[0].text, "¿Cuál es la capital de Francia?");
    EXPECT_EQ(result.questions[0].answers, (Answers{"París", "Lyon", "Marsella"}));
    EXPECT_EQ(result.questions[0].line, 1);
    EXPECT_EQ(result.questions[1].text, "¿Qué río pasa por Sevilla?");
    EXPECT_EQ(result.questions[1].answers, (Answers{"El Guadalquivir", "El Ebro", "El Tajo"}));
    EXPECT_EQ(result.questions[1].line, 7);
    EXPECT_EQ(result.questions[1].ordinal, 2);
    EXPECT_EQ(result.questions[1].name, "");
}

struct SkipRow {
    const char* name;
    const char* question; // lines 3 on of the source
    const char* reasonPart;
};

class AikenSkipsQuestion : public testing::TestWithParam<SkipRow> {};

TEST_P(AikenSkipsQuestion, WithItsLineAndReasonAndGoesOn) {
    const SkipRow& row = GetParam();
    const std::string source = "Buena\nA) a\nB) b\nANSWER: B\n\n" + std::string(row.question) +
                               "\n\nOtra\nA) c\nB) d\nANSWER: A\n";
    const ReadQuestionsResult result = ReadAiken(source);
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].line, 6);
    EXPECT_NE(result.skipped[0].reason.find(row.reasonPart), std::string::npos)
        << result.skipped[0].reason;
    ASSERT_EQ(result.questions.size(), 2u);
    EXPECT_EQ(result.questions[0].answers, (Answers{"b", "a"}));
    EXPECT_EQ(result.questions[1].answers, (Answers{"c", "d"}));
}

INSTANTIATE_TEST_SUITE_P(
    Aiken, AikenSkipsQuestion,
    testing::Values(SkipRow{"NoAnswerLine", "Mala\nA) x\nB) y", "ANSWER"},
                    SkipRow{"AnswerNamesNoChoice", "Mala\nA) x\nB) y\nANSWER: C", "«C»"},
                    SkipRow{"AnswerNotALetter", "Mala\nA) x\nB) y\nANSWER: uno", "«uno»"},
                    SkipRow{"AnswerOfTwoLetters", "Mala\nA) x\nB) y\nANSWER: AB", "«AB»"},
                    SkipRow{"AnswerWithMoreAfterTheLetter", "Mala\nA) x\nB) y\nANSWER: A extra",
                            "«A extra»"},
                    SkipRow{"OneChoice", "Mala\nA) x\nANSWER: A", "menos de dos"},
                    SkipRow{"LetterTwice", "Mala\nA) x\nA) y\nANSWER: A", "repetida"},
                    SkipRow{"AnswerWithoutQuestion", "ANSWER: A", "sin pregunta"}),
    [](const testing::TestParamInfo<SkipRow>& info) { return info.param.name; });

TEST(ReadAiken, AQuestionThatLooksLikeAChoiceIsAQuestion) {
    const ReadQuestionsResult result =
        ReadAiken("E. coli es una bacteria.\nA) Sí\nB) No\nANSWER: A");
    ASSERT_EQ(result.questions.size(), 1u);
    EXPECT_EQ(result.questions[0].text, "E. coli es una bacteria.");
}

TEST(ReadAiken, ControlCharactersNeverHideAMark) {
    const ReadQuestionsResult result =
        ReadAiken(std::string("P\nA) x\nB)\0\0y\n\0ANSWER: B\n", 24));
    ASSERT_EQ(result.questions.size(), 1u);
    EXPECT_EQ(result.questions[0].answers, (Answers{"y", "x"}));
}

TEST(ReadAiken, ALineBeforeABlankLineIsNoPartOfTheNextQuestion) {
    const ReadQuestionsResult result = ReadAiken("Examen del tema 3\n"
                                                 "\n"
                                                 "¿Cuál es la capital de Francia?\n"
                                                 "A) París\n"
                                                 "B) Lyon\n"
                                                 "ANSWER: A\n");
    ASSERT_EQ(result.questions.size(), 1u);
    EXPECT_EQ(result.questions[0].text, "¿Cuál es la capital de Francia?");
    EXPECT_EQ(result.questions[0].line, 3);
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].line, 1);
    EXPECT_NE(result.skipped[0].reason.find("no tiene opciones"), std::string::npos);
}

TEST(ReadAiken, TextWithoutChoicesAtTheEndIsSkipped) {
    const ReadQuestionsResult result = ReadAiken("Una pregunta suelta\n");
    EXPECT_TRUE(result.questions.empty());
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].line, 1);
}

TEST(WriteAiken, ReadsBackTheSameQuestionsInTheSameOrder) {
    const std::vector<InterchangeQuestion> questions = {
        {"", "¿Cuál es la capital de Francia?", {"París", "Lyon", "Marsella"}},
        {"", "A. Parece una opción", {"ANSWER: no", "B) tampoco", ""}},
        {"", "Veintiséis", {}},
    };
    std::vector<InterchangeQuestion> all = questions;
    for (int i = 0; i < 26; ++i)
        all[2].answers.push_back("Respuesta " + std::to_string(i));
    const ReadQuestionsResult back = ReadAiken(WriteAiken(all));
    ASSERT_TRUE(back.skipped.empty()) << back.skipped.front().reason;
    ASSERT_EQ(back.questions.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(back.questions[i].text, all[i].text) << i;
        EXPECT_EQ(back.questions[i].answers, all[i].answers) << i;
    }
}

} // namespace
