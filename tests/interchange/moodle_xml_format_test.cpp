#include "interchange/moodle_xml_format.h"

#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Answers = std::vector<std::string>;

std::string Quiz(const std::string& questions) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n" + questions + "</quiz>\n";
}

TEST(ReadMoodleXml, TakesMultipleChoiceAndTrueFalseAsPlainTextRightFirst) {
    const ReadQuestionsResult result = ReadMoodleXml(Quiz(
        R"(<question type="category"><category><text>$course$/Ciencias</text></category></question>
<question type="multichoice">
  <name><text>Agua &amp; sal</text></name>
  <questiontext format="html"><text><![CDATA[<p>¿Fórmula del <b>agua</b>?&nbsp;</p>
  <p>Escríbela&hellip;</p><script>alert(1)</script>]]></text></questiontext>
  <answer fraction="0" format="html"><text>CO&lt;sub&gt;2&lt;/sub&gt;</text></answer>
  <answer fraction="100" format="html"><text>H&lt;sub&gt;2&lt;/sub&gt;O &amp;amp; &#233;l</text></answer>
  <answer fraction="-33.3333" format="plain_text"><text>a &lt;b&gt; c</text></answer>
  <single>true</single>
</question>
<question type="truefalse">
  <name><text>Ballena</text></name>
  <questiontext format="moodle_auto_format"><text>La ballena es un pez.</text></questiontext>
  <answer fraction="0"><text>true</text></answer>
  <answer fraction="100"><text>false</text></answer>
</question>
)"));
    ASSERT_TRUE(result.error.empty()) << result.error;
    ASSERT_TRUE(result.skipped.empty()) << result.skipped.front().reason;
    ASSERT_EQ(result.questions.size(), 2u);
    EXPECT_EQ(result.questions[0].name, "Agua & sal");
    EXPECT_EQ(result.questions[0].text, "¿Fórmula del agua? Escríbela…");
    EXPECT_EQ(result.questions[0].answers, (Answers{"H2O & él", "CO2", "a <b> c"}));
    EXPECT_EQ(result.questions[0].line, 4);
    EXPECT_EQ(result.questions[0].ordinal, 1);
    EXPECT_EQ(result.questions[1].text, "La ballena es un pez.");
    EXPECT_EQ(result.questions[1].answers, (Answers{"Falso", "Verdadero"}));
    EXPECT_TRUE(result.warnings.empty());
}

TEST(ReadMoodleXml, TrueFalseInSpanishAndCrLineEnds) {
    std::string source = Quiz(R"(<question type="truefalse">
  <name><text>Sol</text></name>
  <questiontext format="html"><text>El Sol es una estrella.</text></questiontext>
  <answer fraction="100"><text>Verdadero</text></answer>
  <answer fraction="0"><text>Falso</text></answer>
</question>
<question type="truefalse">
  <name><text>Luna</text></name>
  <questiontext format="html"><text>La Luna es una estrella.</text></questiontext>
  <answer fraction="0"><text>Verdadero</text></answer>
  <answer fraction="100"><text>FALSO</text></answer>
</question>
<question type="essay"><name><text>Ensayo</text></name></question>
)");
    for (char& c : source)
        if (c == '\n')
            c = '\r';
    const ReadQuestionsResult result = ReadMoodleXml(source);
    ASSERT_TRUE(result.error.empty()) << result.error;
    ASSERT_EQ(result.questions.size(), 2u);
    EXPECT_EQ(result.questions[0].answers, (Answers{"Verdadero", "Falso"}));
    EXPECT_EQ(result.questions[0].line, 3);
    EXPECT_EQ(result.questions[1].answers, (Answers{"Falso", "Verdadero"}));
    EXPECT_EQ(result.questions[1].line, 9);
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].line, 15);
}

TEST(ReadMoodleXml, ImagesAreLeftOutAndReported) {
    const ReadQuestionsResult result = ReadMoodleXml(Quiz(
        R"(<question type="multichoice"><name><text>Célula</text></name>
  <questiontext format="html"><text><![CDATA[<p>¿Qué orgánulo es?</p><img src="@@PLUGINFILE@@/c.png">]]></text>
  <file name="c.png" encoding="base64">iVBORw0KGgo=</file></questiontext>
  <answer fraction="100"><text>Mitocondria</text></answer>
  <answer fraction="0"><text>Núcleo</text></answer>
</question>
<question type="multichoice"><name><text>Imagen antigua</text></name>
  <questiontext format="html"><text>¿Qué animal es?</text></questiontext>
  <image>animal.png</image>
  <answer fraction="100"><text>Gato</text></answer>
  <answer fraction="0"><text>Perro</text></answer>
</question>
<question type="multichoice"><name><text>Solo imagen</text></name>
  <questiontext format="html"><text><![CDATA[<img src="@@PLUGINFILE@@/d.png">]]></text></questiontext>
  <answer fraction="100"><text>a</text></answer><answer fraction="0"><text>b</text></answer>
</question>
<question type="multichoice"><name><text>Respuesta imagen</text></name>
  <questiontext format="html"><text>¿Cuál?</text></questiontext>
  <answer fraction="100"><text><![CDATA[<img src="x.png">]]></text></answer>
  <answer fraction="0"><text>b</text></answer>
</question>
)"));
    ASSERT_EQ(result.questions.size(), 2u);
    EXPECT_EQ(result.questions[0].text, "¿Qué orgánulo es?");
    EXPECT_EQ(result.questions[1].text, "¿Qué animal es?");
    ASSERT_EQ(result.warnings.size(), 2u);
    EXPECT_EQ(result.warnings[0].name, "Célula");
    EXPECT_NE(result.warnings[0].reason.find("imágenes"), std::string::npos);
    EXPECT_EQ(result.warnings[1].name, "Imagen antigua");
    EXPECT_NE(result.warnings[1].reason.find("imágenes"), std::string::npos);
    ASSERT_EQ(result.skipped.size(), 2u);
    EXPECT_EQ(result.skipped[0].name, "Solo imagen");
    EXPECT_NE(result.skipped[0].reason.find("imagen"), std::string::npos);
    EXPECT_EQ(result.skipped[1].name, "Respuesta imagen");
    EXPECT_NE(result.skipped[1].reason.find("imagen"), std::string::npos);
}

struct SkipRow {
    const char* name;
    const char* question;
    const char* reasonPart;
};

class MoodleSkipsQuestion : public testing::TestWithParam<SkipRow> {};

TEST_P(MoodleSkipsQuestion, WithItsLineNameAndReason) {
    const SkipRow& row = GetParam();
    const ReadQuestionsResult result = ReadMoodleXml(Quiz(
        "<question type=\"multichoice\"><name><text>Buena</text></name><questiontext><text>¿Sí?"
        "</text></questiontext><answer fraction=\"100\"><text>a</text></answer><answer "
        "fraction=\"0\"><text>b</text></answer></question>\n" +
        std::string(row.question) + "\n"));
    ASSERT_TRUE(result.error.empty()) << result.error;
    ASSERT_EQ(result.questions.size(), 1u);
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].line, 4);
    EXPECT_EQ(result.skipped[0].name, "Mala");
    EXPECT_NE(result.skipped[0].reason.find(row.reasonPart), std::string::npos)
        << result.skipped[0].reason;
}

std::string manyAnswers(int count) {
    std::string question = "<question type=\"multichoice\"><name><text>Mala</text></name>"
                           "<questiontext><text>¿Cuál?</text></questiontext>";
    for (int i = 0; i < count; ++i)
        question += "<answer fraction=\"" + std::string(i == 0 ? "100" : "0") + "\"><text>" +
                    std::to_string(i) + "</text></answer>";
    return question + "</question>";
}

const std::string TwentySeven = manyAnswers(27);

#define MALA(type, body)                                                                            \
    "<question type=\"" type "\"><name><text>Mala</text></name><questiontext><text>¿Cuál?</text>" \
    "</questiontext>" body "</question>"

INSTANTIATE_TEST_SUITE_P(
    Moodle, MoodleSkipsQuestion,
    testing::Values(
        SkipRow{"Matching", MALA("matching", ""), "emparejamiento"},
        SkipRow{"Numerical", MALA("numerical", ""), "numérica"},
        SkipRow{"ShortAnswer", MALA("shortanswer", ""), "respuesta corta"},
        SkipRow{"Essay", MALA("essay", ""), "ensayo"},
        SkipRow{"Cloze", MALA("cloze", ""), "huecos"},
        SkipRow{"UnknownType", MALA("ddwtos2", ""), "«ddwtos2»"},
        SkipRow{"SeveralRight",
                MALA("multichoice", "<answer fraction=\"50\"><text>a</text></answer><answer "
                                    "fraction=\"50\"><text>b</text></answer>"),
                "varias"},
        SkipRow{"NotSingle",
                MALA("multichoice", "<answer fraction=\"100\"><text>a</text></answer><answer "
                                    "fraction=\"0\"><text>b</text></answer><single>false</single>"),
                "varias respuestas correctas"},
        SkipRow{"NoneRight",
                MALA("multichoice", "<answer fraction=\"0\"><text>a</text></answer><answer "
                                    "fraction=\"0\"><text>b</text></answer>"),
                "ninguna"},
        SkipRow{"FractionNotANumber",
                MALA("multichoice", "<answer fraction=\"cien\"><text>a</text></answer><answer "
                                    "fraction=\"0\"><text>b</text></answer>"),
                "«cien»"},
        SkipRow{"OneAnswer",
                MALA("multichoice", "<answer fraction=\"100\"><text>a</text></answer>"),
                "menos de dos"},
        SkipRow{"TrueFalseWithoutRight",
                MALA("truefalse", "<answer fraction=\"0\"><text>true</text></answer><answer "
                                  "fraction=\"0\"><text>false</text></answer>"),
                "verdadero o falso"},
        SkipRow{"TrueFalseWhoseRightAnswerIsNeither",
                MALA("truefalse", "<answer fraction=\"100\"><text>quizá</text></answer><answer "
                                  "fraction=\"0\"><text>false</text></answer>"),
                "«quizá»"},
        SkipRow{"TwentySevenAnswers", TwentySeven.c_str(), "27 respuestas"}),
    [](const testing::TestParamInfo<SkipRow>& info) { return info.param.name; });

// Files from outside are untrusted: nothing they declare is expanded or fetched.
struct HostileRow {
    const char* name;
    std::string bytes;
    const char* errorPart;
};

class MoodleRefusesSource : public testing::TestWithParam<HostileRow> {};

TEST_P(MoodleRefusesSource, WithAnErrorAndNoQuestion) {
    const ReadQuestionsResult result = ReadMoodleXml(GetParam().bytes);
    EXPECT_NE(result.error.find(GetParam().errorPart), std::string::npos) << result.error;
    EXPECT_TRUE(result.questions.empty());
}

const char* const Question = "<quiz><question type=\"multichoice\"><questiontext><text>&x;</text>"
                             "</questiontext><answer fraction=\"100\"><text>a</text></answer>"
                             "<answer><text>b</text></answer></question></quiz>";

std::string BillionLaughs() {
    std::string dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [\n<!ENTITY l0 \"ja\">\n";
    for (int i = 1; i <= 9; ++i) {
        dtd += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            dtd += "&l" + std::to_string(i - 1) + ";";
        dtd += "\">\n";
    }
    return dtd + "<!ENTITY x \"&l9;\">\n]>\n" + Question;
}

INSTANTIATE_TEST_SUITE_P(
    Moodle, MoodleRefusesSource,
    testing::Values(
        HostileRow{"BillionLaughs", BillionLaughs(), "DOCTYPE"},
        HostileRow{"ExternalEntity",
                   std::string("<!DOCTYPE quiz [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>") +
                       Question,
                   "DOCTYPE"},
        HostileRow{"NetworkEntity",
                   std::string("<!DOCTYPE quiz [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]>") +
                       Question,
                   "DOCTYPE"},
        HostileRow{"ExternalDtd",
                   std::string("<!DOCTYPE quiz SYSTEM \"http://127.0.0.1:9/quiz.dtd\">") + Question,
                   "DOCTYPE"},
        HostileRow{"UndeclaredEntity", Question, "bien formado"},
        HostileRow{"NotWellFormed", "<quiz>\n<question>\n</quiz>", "(línea 3"},
        HostileRow{"BadTagFoundWhereItIs",
                   "<quiz>\n<question type=\"multichoice\">\n<name><text>a</text></name>\n"
                   "</question>\n<question type=\"multichoice\">\n<name><text>b</name>\n"
                   "</question>\n<question type=\"multichoice\">\n<name><text>c</text></name>\n"
                   "</question>\n</quiz>\n",
                   "(línea 6"},
        HostileRow{"BadTagOnALineEndedByCr",
                   "<quiz>\r<question>\r<name><text>b</name>\r</question>\r</quiz>\r", "(línea 3"},
        HostileRow{"NotAQuiz", "<html><body/></html>", "<quiz>"},
        HostileRow{"BinaryBytes", std::string("\0\xFF\xFE<\x01\x02quiz>\x80", 10), "bien formado"},
        HostileRow{"Empty", "", "bien formado"}),
    [](const testing::TestParamInfo<HostileRow>& info) { return info.param.name; });

TEST(ReadMoodleXml, AnExternalEntityToAFileIsNeverRead) {
    ScratchFolder scratch;
    const std::string secret = "SECRETO-7f3a";
    WriteFile(scratch.path() / "secreto.txt", secret);
    const std::string source = "<!DOCTYPE quiz [<!ENTITY x SYSTEM \"file://" +
                               (scratch.path() / "secreto.txt").string() + "\">]>" + Question;
    const ReadQuestionsResult result = ReadMoodleXml(source);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(result.error.find(secret), std::string::npos);
    EXPECT_TRUE(result.questions.empty());
}

TEST(WriteMoodleXml, ReadsBackTheSameQuestionsInTheSameOrder) {
    const std::vector<InterchangeQuestion> questions = {
        {"Agua", "¿<b>No</b> es HTML? & ]]> \x01", {"H2O < CO2", "&amp;", ""}},
        {"", "Sin nombre: el texto lo da", {"a", "b"}},
        {"VF", "El agua moja.", {"Verdadero", "Falso"}},
        {"FV", "El fuego moja.", {"Falso", "Verdadero"}},
    };
    const ReadQuestionsResult back = ReadMoodleXml(WriteMoodleXml(questions, "Ciencias"));
    ASSERT_TRUE(back.error.empty()) << back.error;
    ASSERT_TRUE(back.skipped.empty()) << back.skipped.front().reason;
    ASSERT_EQ(back.questions.size(), questions.size());
    EXPECT_EQ(back.questions[0].text, "¿<b>No</b> es HTML? & ]]>");
    EXPECT_EQ(back.questions[0].name, "Agua");
    EXPECT_EQ(back.questions[1].name, "Sin nombre: el texto lo da");
    for (std::size_t i = 0; i < questions.size(); ++i)
        EXPECT_EQ(back.questions[i].answers, questions[i].answers) << i;
    for (std::size_t i = 1; i < questions.size(); ++i)
        EXPECT_EQ(back.questions[i].text, questions[i].text) << i;
}

} // namespace
