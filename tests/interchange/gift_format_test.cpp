#include "interchange/gift_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Answers = std::vector<std::string>;

struct GiftRow {
    const char* name;
    const char* source;
    const char* title;
    const char* text;
    Answers answers; // right first
};

class GiftReadsQuestion : public testing::TestWithParam<GiftRow> {};

TEST_P(GiftReadsQuestion, AsTextAndAnswersRightFirst) {
    const GiftRow& row = GetParam();
    const ReadQuestionsResult result = ReadGift(row.source);
    ASSERT_TRUE(result.error.empty()) << result.error;
    ASSERT_TRUE(result.skipped.empty()) << result.skipped.front().reason;
    ASSERT_EQ(result.questions.size(), 1u);
    const InterchangeQuestion& q = result.questions.front();
    EXPECT_EQ(q.name, row.title);
    EXPECT_EQ(q.text, row.text);
    EXPECT_EQ(q.answers, row.answers);
}

INSTANTIATE_TEST_SUITE_P(
    Gift, GiftReadsQuestion,
    testing::Values(
        GiftRow{"RightAnswerInTheMiddleComesFirstFeedbackDropped",
                "::P1:: ¿En qué año llegó Colón? {\n  ~1490\n  =1492#¡Bien!\n  ~1500#No\n}\n",
                "P1",
                "¿En qué año llegó Colón?",
                {"1492", "1490", "1500"}},
        GiftRow{"OneLineBlockWithoutTitle",
                "¿Capital de Italia? {~Milán =Roma ~Turín}",
                "",
                "¿Capital de Italia?",
                {"Roma", "Milán", "Turín"}},
        GiftRow{"TrueShort",
                "El Sol es una estrella.{T}",
                "",
                "El Sol es una estrella.",
                {"Verdadero", "Falso"}},
        GiftRow{"FalseLongWithFeedback",
                "::B:: La ballena es un pez. { FALSE #No, es mamífero}",
                "B",
                "La ballena es un pez.",
                {"Falso", "Verdadero"}},
        GiftRow{"EscapesAreTheirCharacters",
                "::a\\:b:: ¿2 \\= 2 \\{sí\\}? {=\\~ cierto \\# ~falso \\\\ ~c:\\:d}",
                "a:b",
                "¿2 = 2 {sí}?",
                {"~ cierto #", "falso \\", "c::d"}},
        GiftRow{"LinesOfTheTextJoinedOnOneLine",
                "::L:: Primera línea\n  segunda\\nlínea {\n=sí\n~no\n}",
                "L",
                "Primera línea segunda línea",
                {"sí", "no"}},
        GiftRow{"HtmlReducedToPlainText",
                "::H::[html]<p>¿Fórmula del <b>agua</b>?&nbsp;</p> {=H<sub>2</sub>O "
                "~CO<sub>2</sub> ~&aacute;cido}",
                "H",
                "¿Fórmula del agua?",
                {"H2O", "CO2", "ácido"}},
        GiftRow{"MarkdownMarksDropped",
                "[markdown]Un **gran** `río` {=El [Ebro](http://x) ~Otro}",
                "",
                "Un gran río",
                {"El Ebro", "Otro"}},
        GiftRow{"WeightsWithOneFullAnswer",
                "Elige {~%-50%Mal =%100%Bien ~%0%Nada}",
                "",
                "Elige",
                {"Bien", "Mal", "Nada"}},
        GiftRow{"TextAfterTheBlockJoinsTheQuestion",
                "El {~perro =gato ~pez} maúlla.",
                "",
                "El _____ maúlla.",
                {"gato", "perro", "pez"}},
        GiftRow{"CommentsCategoryAndGeneralFeedbackPassedOver",
                "// comentario\n$CATEGORY: $course$/Historia\n\n// otro\n::C:: Elige {=a ~b "
                "####general}",
                "C",
                "Elige",
                {"a", "b"}},
        GiftRow{"EmptyAnswerKept", "Elige {=a ~}", "", "Elige", {"a", ""}},
        GiftRow{"TildeBeforeTheRightAnswerAddsNoEmptyAnswer",
                "¿2 + 2? {~3 ~=4 ~5}",
                "",
                "¿2 + 2?",
                {"4", "3", "5"}},
        GiftRow{"FormatMarkOfEachAnswerDropped",
                "Color {=[plain]azul ~[html]<b>verde</b> ~[moodle]rojo}",
                "",
                "Color",
                {"azul", "verde", "rojo"}},
        GiftRow{"TextWithoutAFormatMarkIsHtml",
                "La novela <i>Don Quijote</i> es de&nbsp;Cervantes. {T}",
                "",
                "La novela Don Quijote es de Cervantes.",
                {"Verdadero", "Falso"}},
        GiftRow{"PlainTextKeepsItsMarkup",
                "[plain]¿Es 2 <b> 3 &amp;  4? {=sí ~<i>no</i>}",
                "",
                "¿Es 2 <b> 3 &amp;  4?",
                {"sí", "<i>no</i>"}},
        GiftRow{"PercentThatIsNoWeightIsText",
                "Formato de un entero {=%d ~%f ~%s}",
                "",
                "Formato de un entero",
                {"%d", "%f", "%s"}},
        GiftRow{"PercentWithoutANumberIsText", "Elige {~%x%a =b}", "", "Elige", {"b", "%x%a"}},
        GiftRow{"BlankTakesThePunctuationAfterIt",
                "La capital de Italia es {=Roma ~París}.",
                "",
                "La capital de Italia es _____.",
                {"Roma", "París"}},
        GiftRow{"ControlCharactersAreBlanks",
                "Eli\x01ge\x02 {~\x1B%-50%a =b\x7F}",
                "",
                "Eli ge",
                {"b", "a"}}),
    [](const testing::TestParamInfo<GiftRow>& info) { return info.param.name; });

struct SkipRow {
    const char* name;
    const char* source;
    const char* reasonPart;
};

class GiftSkipsQuestion : public testing::TestWithParam<SkipRow> {};

TEST_P(GiftSkipsQuestion, WithItsPlaceAndReason) {
    const SkipRow& row = GetParam();
    // A good question before it, so that the line of the bad one is not 1 and the good one is
    // still taken.
    const std::string source =
        "// uno\n::Buena:: Elige {=a ~b}\n\n\n::Mala:: " + std::string(row.source) +
        "\n\n::Otra:: Elige {=c ~d}\n";
    const ReadQuestionsResult result = ReadGift(source);
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].line, 5);
    EXPECT_EQ(result.skipped[0].name, "Mala");
    EXPECT_NE(result.skipped[0].reason.find(row.reasonPart), std::string::npos)
        << result.skipped[0].reason;
    ASSERT_EQ(result.questions.size(), 2u);
    EXPECT_EQ(result.questions[0].answers, (Answers{"a", "b"}));
    EXPECT_EQ(result.questions[1].answers, (Answers{"c", "d"}));
    EXPECT_EQ(result.questions[1].ordinal, 3);
}

std::string manyAnswers(int count) {
    std::string block = "Elige {=0";
    for (int i = 1; i < count; ++i)
        block += " ~" + std::to_string(i);
    return block + "}";
}

const std::string TwentySeven = manyAnswers(27);

INSTANTIATE_TEST_SUITE_P(
    Gift, GiftSkipsQuestion,
    testing::Values(SkipRow{"Matching", "Une {=a -> 1 =b -> 2}", "emparejamiento"},
                    SkipRow{"Numerical", "¿Año? {#1492}", "numérica"},
                    SkipRow{"ShortAnswer", "¿Capital? {=Roma =roma}", "respuesta corta"},
                    SkipRow{"Essay", "Escribe {}", "ensayo"},
                    SkipRow{"SeveralRight", "Elige {~%50%a ~%50%b ~%-100%c}", "varias"},
                    SkipRow{"TwoEquals", "Elige {=a =b ~c}", "varias"},
                    SkipRow{"NoneRight", "Elige {~a ~b}", "ninguna respuesta correcta"},
                    SkipRow{"OneAnswer", "Elige {~%100%a}", "menos de dos"},
                    SkipRow{"LowerCaseTrueIsAShortAnswer", "El Sol brilla. {t#Sí}", "mayúsculas"},
                    SkipRow{"Unclosed", "Elige {=a ~b", "no se cierra"},
                    SkipRow{"ClosedNeverOpened", "Elige =a ~b}", "no se ha abierto"},
                    SkipRow{"BraceInside", "Elige {=a {~b}", "dentro"},
                    SkipRow{"TwoBlocks", "Elige {=a ~b} y {=c ~d}", "más de un bloque"},
                    SkipRow{"NoBlock", "Solo texto", "no tiene respuestas"},
                    SkipRow{"OnlyHtmlSpaceAsText", "[html]&nbsp;<br> {=a ~b}", "no tiene texto"},
                    SkipRow{"TwentySevenAnswers", TwentySeven.c_str(), "27 respuestas"}),
    [](const testing::TestParamInfo<SkipRow>& info) { return info.param.name; });

TEST(ReadGift, TitleNotClosedSkipsWithoutAName) {
    const ReadQuestionsResult result = ReadGift("::Sin cerrar Elige {=a ~b}");
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].name, "");
    EXPECT_NE(result.skipped[0].reason.find("::"), std::string::npos);
    EXPECT_TRUE(result.questions.empty());
}

TEST(ReadGift, GarbageGivesNoQuestionAndNoCrash) {
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes += static_cast<char>((i * 7919) % 256);
    bytes += "{{{{}}}}\\";
    const ReadQuestionsResult result = ReadGift(bytes);
    for (const InterchangeQuestion& q : result.questions) {
        EXPECT_FALSE(q.text.empty());
        EXPECT_GE(q.answers.size(), 2u);
    }
}

TEST(WriteGift, ReadsBackTheSameQuestionsInTheSameOrder) {
    const std::vector<InterchangeQuestion> questions = {
        {"P: 1", "¿Cuánto es 2 = 2? {sí} ~ #", {"Verdadero ~", "Falso {", "\\ barra", "c:d"}},
        {"", "[html] no es HTML", {"<b>", "&amp;"}},
        {"Comentario", "// no es un comentario", {"a", ""}},
        {"VF", "El agua moja.", {"Verdadero", "Falso"}},
        {"FV", "El fuego moja.", {"Falso", "Verdadero"}},
        {"Sin nombre", "$CATEGORY: no es categoría", {"x", "y", "z"}},
        {"Porcentajes", "¿Rebaja?", {"%50% menos", "%-10%", "10%"}},
        {"Ruta", "Ruta C:\\nuevo\\=x", {"C:\\nuevo", "\\=y\\"}},
        {"Marcas", "2 < 3 y <i>no</i> &amp;  dos\tblancos", {"a  b", "[html]c", "[d"}},
    };
    const ReadQuestionsResult back = ReadGift(WriteGift(questions, "Historia"));
    ASSERT_TRUE(back.skipped.empty()) << back.skipped.front().reason;
    ASSERT_EQ(back.questions.size(), questions.size());
    for (std::size_t i = 0; i < questions.size(); ++i) {
        EXPECT_EQ(back.questions[i].name, questions[i].name) << i;
        EXPECT_EQ(back.questions[i].text, questions[i].text) << i;
        EXPECT_EQ(back.questions[i].answers, questions[i].answers) << i;
    }
}

} // namespace
