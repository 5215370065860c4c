#include "interchange/question_interchange.h"

#include "interchange/new_question_file.h"

#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Answers = std::vector<std::string>;

TEST(ReadSourceFile, RefusesAFileOverTheLimitWithoutReadingIt) {
    ScratchFolder scratch;
    const fs::path huge = scratch.path() / "enorme.gift";
    // A sparse gigabyte: nothing is written to disk, and reading it whole would take memory.
    WriteFile(huge, "");
    fs::resize_file(huge, std::uintmax_t(1) << 30);
    const SourceBytes source = ReadSourceFile(huge);
    EXPECT_TRUE(source.bytes.empty());
    EXPECT_NE(source.error.find("64 MiB"), std::string::npos) << source.error;

    const fs::path small = scratch.path() / "pequeño.gift";
    WriteFile(small, "0123456789A");
    EXPECT_FALSE(ReadSourceFile(small, 10).error.empty());
    EXPECT_EQ(ReadSourceFile(small, 11).bytes, "0123456789A");
}

// A Moodle XML export of a whole large group is larger than any typed bank, and comes back in.
TEST(ReadSourceFile, TakesAMoodleXmlFileOverTheLimitOfTheOtherFormats) {
    ScratchFolder scratch;
    const fs::path xml = scratch.path() / "grupo.xml";
    WriteFile(xml, "");
    fs::resize_file(xml, MaxSourceBytes + 1);
    EXPECT_EQ(SourceByteLimit(xml, std::nullopt), MaxMoodleSourceBytes);
    EXPECT_EQ(SourceByteLimit(scratch.path() / "grupo.gift", std::nullopt), MaxSourceBytes);
    EXPECT_EQ(SourceByteLimit(scratch.path() / "grupo.txt", SourceFormat::Moodle),
              MaxMoodleSourceBytes);
    EXPECT_EQ(SourceByteLimit(xml, SourceFormat::Gift), MaxSourceBytes);
    EXPECT_FALSE(ReadSourceFile(xml).error.empty());
    const SourceBytes source = ReadSourceFile(xml, SourceByteLimit(xml, std::nullopt));
    EXPECT_EQ(source.error, "");
    EXPECT_EQ(source.bytes.size(), MaxSourceBytes + 1);
}

TEST(ReadSourceFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
    ScratchFolder scratch;
    const fs::path pipe = scratch.path() / "tubo.gift";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_NE(ReadSourceFile(pipe).error.find("no es un fichero"), std::string::npos);
    EXPECT_NE(ReadSourceFile(scratch.path()).error.find("no es un fichero"), std::string::npos);
    EXPECT_FALSE(ReadSourceFile(scratch.path() / "no-existe.gift").error.empty());
}

struct GuessRow {
    const char* name;
    const char* file;
    const char* bytes;
    std::optional<SourceFormat> format;
};

class GuessesFormat : public testing::TestWithParam<GuessRow> {};

TEST_P(GuessesFormat, FromExtensionThenContent) {
    EXPECT_EQ(GuessSourceFormat(GetParam().file, GetParam().bytes), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(
    Interchange, GuessesFormat,
    testing::Values(
        GuessRow{"GiftExtension", "a.GIFT", "ANSWER: A", SourceFormat::Gift},
        GuessRow{"XmlExtension", "a.xml", "", SourceFormat::Moodle},
        GuessRow{"XmlContent", "a.txt", "\xEF\xBB\xBF\n <?xml?><quiz/>", SourceFormat::Moodle},
        GuessRow{"AikenContent", "a.txt", "P\nA) x\nB) y\n  ANSWER: A\n", SourceFormat::Aiken},
        GuessRow{"GiftContent", "preguntas", "P {=a ~b}", SourceFormat::Gift},
        GuessRow{"Nothing", "a.txt", "solo texto", std::nullopt}),
    [](const testing::TestParamInfo<GuessRow>& info) { return info.param.name; });

TEST(GroupNameProblem, RefusesWhatIsNotOneVisibleFolderName) {
    EXPECT_EQ(GroupNameProblem("Historia de España"), "");
    for (const char* bad : {"", "  ", "a/b", "a\\b", "..", ".oculto", "a\nb"})
        EXPECT_NE(GroupNameProblem(bad), "") << bad;
}

TEST(WriteImportedQuestions, WritesWholeQuestionFilesThatTheBankReadsRightAnswerFirst) {
    ScratchFolder scratch;
    const ProgramFolder folder(scratch.path());
    const std::vector<InterchangeQuestion> questions = {
        {"Colón", "¿En qué año llegó Colón a América?", {"1492", "1490"}, 4, 1},
        {"", "Línea\r\ncon\rsaltos", {"uno\ndos", "tres\r"}, 9, 2},
        {"Pi", "¿Cuánto vale π?", {"3,14", "3"}, 12, 3},
    };
    const ImportOutcome outcome =
        WriteImportedQuestions(folder, "Historia", questions, "examen de historia.gift");
    ASSERT_EQ(outcome.error, "");
    ASSERT_EQ(outcome.written.size(), 3u);
    EXPECT_EQ(
        FolderNames(folder.groupFolder("Historia")),
        (std::vector<std::string>{"examen-de-historia-0001.txt", "examen-de-historia-0002.txt",
                                  "examen-de-historia-0003.txt"}));
    // Windows-1252 and CR LF when every character fits, as the program writes.
    EXPECT_EQ(ReadFile(outcome.written[0]), "Col\xF3n\r\nimportada de examen de historia.gift\r\n"
                                            "\xBF"
                                            "En qu\xE9 a\xF1o lleg\xF3 Col\xF3n a Am\xE9rica?\r\n"
                                            "1492\r\n1490\r\n");
    const QuestionFileContent second = ReadQuestionFile(outcome.written[1]);
    EXPECT_EQ(second.questionText, "Línea con saltos");
    EXPECT_EQ(second.answerLines, (Answers{"uno dos", "tres"}));
    EXPECT_EQ(ReadFile(outcome.written[1]).substr(0, 42),
              "examen de historia.gift, pregunta 2\r\nimpor");
    // UTF-8 with its mark when a character does not fit Windows-1252.
    EXPECT_TRUE(ReadFile(outcome.written[2]).starts_with("\xEF\xBB\xBF"));
    EXPECT_EQ(ReadQuestionFile(outcome.written[2]).questionText, "¿Cuánto vale π?");
}

TEST(WriteImportedQuestions, NeverReplacesAFileAndTakesTheNextFreeName) {
    ScratchFolder scratch;
    const ProgramFolder folder(scratch.path());
    const fs::path group = folder.groupFolder("Historia");
    WriteFile(group / "fuente-0001.txt", "mío\r\n");
    WriteFile(group / "fuente-0003.txt", "también mío\r\n");
    // A link that points nowhere takes its name too: it is never written through.
    fs::create_symlink(scratch.path() / "fuera.txt", group / "fuente-0002.txt");
    // What a killed import left is removed.
    WriteFile(group / ".quorvane-banco-00000000deadbeef.tmp", "a medias");
    const std::vector<InterchangeQuestion> questions = {{"A", "uno", {"a", "b"}, 1, 1},
                                                        {"B", "dos", {"c", "d"}, 2, 2}};
    const ImportOutcome outcome =
        WriteImportedQuestions(folder, "Historia", questions, "fuente.txt");
    ASSERT_EQ(outcome.error, "");
    ASSERT_EQ(outcome.written.size(), 2u);
    EXPECT_EQ(outcome.written[0].filename(), "fuente-0004.txt");
    EXPECT_EQ(outcome.written[1].filename(), "fuente-0005.txt");
    EXPECT_EQ(ReadFile(group / "fuente-0001.txt"), "mío\r\n");
    EXPECT_EQ(ReadFile(group / "fuente-0003.txt"), "también mío\r\n");
    EXPECT_FALSE(fs::exists(scratch.path() / "fuera.txt"));
    // No hidden file is left behind.
    EXPECT_EQ(FolderNames(group).size(), 5u);
}

TEST(MoveWithoutReplacing, LeavesATakenNameAsItIs) {
    ScratchFolder scratch;
    const fs::path from = scratch.path() / ".nuevo";
    const fs::path to = scratch.path() / "pregunta.txt";
    WriteFile(from, "nuevo");
    WriteFile(to, "de antes");
    int error = 0;
    EXPECT_EQ(MoveWithoutReplacing(from, to, error), PlacedFile::NameTaken);
    EXPECT_EQ(ReadFile(to), "de antes");
    EXPECT_EQ(ReadFile(from), "nuevo");
    fs::remove(to);
    EXPECT_EQ(MoveWithoutReplacing(from, to, error), PlacedFile::Done);
    EXPECT_EQ(ReadFile(to), "nuevo");
    EXPECT_FALSE(fs::exists(from));
}

TEST(WriteImportedQuestions, NoQuestionsWriteNothingAndMakeNoFolder) {
    ScratchFolder scratch;
    const ProgramFolder folder(scratch.path());
    const ImportOutcome outcome = WriteImportedQuestions(folder, "Nuevo", {}, "vacio.gift");
    EXPECT_TRUE(outcome.written.empty());
    EXPECT_FALSE(fs::exists(folder.questionBank()));
}

// The progress hears of each question written and may stop the import there; what was written
// stays, and nothing more is.
TEST(WriteImportedQuestions, TheProgressFollowsEveryQuestionAndCanStopTheImport) {
    const std::vector<InterchangeQuestion> questions = {{"A", "uno", {"a", "b"}, 1, 1},
                                                        {"B", "dos", {"a", "b"}, 2, 2},
                                                        {"C", "tres", {"a", "b"}, 3, 3},
                                                        {"D", "cuatro", {"a", "b"}, 4, 4}};
    for (const std::size_t stopAt : {std::size_t(0), std::size_t(2), std::size_t(5)}) {
        ScratchFolder scratch;
        const ProgramFolder folder(scratch.path());
        std::vector<std::size_t> heard;
        const ImportOutcome outcome = WriteImportedQuestions(
            folder, "Parada", questions, "f.gift", [&](std::size_t written, std::size_t total) {
                EXPECT_EQ(total, questions.size());
                heard.push_back(written);
                return written < stopAt;
            });
        const std::size_t kept = std::min(stopAt, questions.size());
        EXPECT_EQ(outcome.written.size(), kept) << stopAt;
        EXPECT_EQ(ListQuestionFiles(folder, "Parada").size(), kept) << stopAt;
        EXPECT_EQ(outcome.cancelled, stopAt < questions.size()) << stopAt;
        EXPECT_EQ(outcome.error, stopAt < questions.size() ? "se ha cancelado la importación" : "")
            << stopAt;
        std::vector<std::size_t> expected;
        for (std::size_t k = 0; k <= kept; ++k)
            expected.push_back(k);
        EXPECT_EQ(heard, expected) << stopAt;
    }
}

TEST(WriteImportedQuestions, AReadOnlyGroupFolderGivesAnErrorAndNoFile) {
    if (RunningAsRoot())
        GTEST_SKIP() << "root writes into read-only folders";
    ScratchFolder scratch;
    const ProgramFolder folder(scratch.path());
    fs::create_directories(folder.groupFolder("Cerrado"));
    fs::permissions(folder.groupFolder("Cerrado"), fs::perms::owner_read | fs::perms::owner_exec);
    const std::vector<InterchangeQuestion> questions = {{"A", "uno", {"a", "b"}, 1, 1}};
    const ImportOutcome outcome = WriteImportedQuestions(folder, "Cerrado", questions, "f.gift");
    EXPECT_NE(outcome.error, "");
    EXPECT_TRUE(outcome.written.empty());
    EXPECT_TRUE(FolderNames(folder.groupFolder("Cerrado")).empty());
}

// The reason is the one of making the folder: here permission denied, where looking at the
// missing folder afterwards would say that it does not exist.
TEST(WriteImportedQuestions, AGroupFolderThatCannotBeMadeGivesTheReasonOfMakingIt) {
    ScratchFolder scratch;
    const ProgramFolder folder(scratch.path());
    fs::create_directories(folder.questionBank());
    fs::permissions(scratch.path(), fs::perms::all);
    fs::permissions(folder.questionBank(), fs::perms::owner_read | fs::perms::owner_exec |
                                               fs::perms::others_read | fs::perms::others_exec);
    const std::vector<InterchangeQuestion> questions = {{"A", "uno", {"a", "b"}, 1, 1}};
    // Root may write anywhere: the import runs as nobody in a child process then.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (RunningAsRoot() && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        const ImportOutcome outcome = WriteImportedQuestions(folder, "Nuevo", questions, "f.gift");
        ::_exit(outcome.written.empty() && outcome.cause == std::errc::permission_denied ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(folder.groupFolder("Nuevo")));
}

TEST(ReadGroupForExport, TakesEachFileInOrderAndDropsThePinMark) {
    ScratchFolder scratch;
    const ProgramFolder folder(scratch.path());
    const fs::path group = folder.groupFolder("Mezcla");
    WriteFile(group / "a.txt", "HIS-1\r\nnota\r\n¿Primera?\r\nbien\r\n!fija\r\nmal\r\n");
    WriteFile(group / "b.txt", "\r\n\r\n¿Sin identificador?\r\nsí\r\nno\r\n");
    WriteFile(group / "c.txt", "C\r\n\r\n\r\nsin texto\r\notra\r\n");
    WriteFile(group / "d.txt", "D\r\n\r\n¿Una sola?\r\núnica\r\n");
    std::string many = "E\r\n\r\n¿Muchas?\r\n";
    for (int i = 0; i < 30; ++i)
        many += std::to_string(i) + "\r\n";
    WriteFile(group / "e.txt", many);

    const GroupExport exported = ReadGroupForExport(folder, "Mezcla");
    ASSERT_EQ(exported.questions.size(), 3u);
    EXPECT_EQ(exported.questions[0].name, "HIS-1");
    EXPECT_EQ(exported.questions[0].text, "¿Primera?");
    EXPECT_EQ(exported.questions[0].answers, (Answers{"bien", "fija", "mal"}));
    EXPECT_EQ(exported.questions[1].name, "b.txt");
    EXPECT_EQ(exported.questions[2].answers.size(), 26u);
    ASSERT_EQ(exported.skipped.size(), 2u);
    EXPECT_EQ(exported.skipped[0].name, "c.txt");
    EXPECT_EQ(exported.skipped[1].name, "d.txt");
    ASSERT_EQ(exported.warnings.size(), 1u);
    EXPECT_NE(exported.warnings[0].reason.find("30"), std::string::npos);
}

TEST(LeaveOutWhatTheFormatCannotCarry, LeavesOutOfAikenATextThatStartsWithItsAnswerMark) {
    ScratchFolder scratch;
    const ProgramFolder folder(scratch.path());
    const fs::path group = folder.groupFolder("Claves");
    WriteFile(group / "a.txt", "A\r\n\r\n  ANSWER: B es la clave\r\nsí\r\nno\r\n");
    WriteFile(group / "b.txt", "B\r\n\r\n¿ANSWER: dentro?\r\nsí\r\nno\r\n");

    GroupExport gift = ReadGroupForExport(folder, "Claves");
    LeaveOutWhatTheFormatCannotCarry(SourceFormat::Gift, gift);
    EXPECT_EQ(gift.questions.size(), 2u);
    EXPECT_TRUE(gift.skipped.empty());

    GroupExport aiken = ReadGroupForExport(folder, "Claves");
    LeaveOutWhatTheFormatCannotCarry(SourceFormat::Aiken, aiken);
    ASSERT_EQ(aiken.questions.size(), 1u);
    EXPECT_EQ(aiken.files, std::vector<std::string>{"b.txt"});
    ASSERT_EQ(aiken.skipped.size(), 1u);
    EXPECT_EQ(aiken.skipped[0].name, "a.txt");
    EXPECT_NE(aiken.skipped[0].reason.find("ANSWER:"), std::string::npos);
    const ReadQuestionsResult back = ReadQuestions(
        SourceFormat::Aiken, WriteQuestions(SourceFormat::Aiken, aiken.questions, ""));
    ASSERT_EQ(back.questions.size(), 1u);
    EXPECT_EQ(back.questions[0].text, "¿ANSWER: dentro?");
}

TEST(ReadGroupForExport, PutsTheStarredAnswerFirstWithoutItsMarks) {
    ScratchFolder scratch;
    const ProgramFolder folder(scratch.path());
    const fs::path group = folder.groupFolder("Marcas");
    WriteFile(group / "a.txt", "A\r\n\r\n¿Cuál?\r\nuno\r\ndos\r\n!*Todas\r\n");
    WriteFile(group / "b.txt", "B\r\n\r\n¿Otra?\r\nuno\r\n*dos\r\ntres\r\n*cuatro\r\n");

    const GroupExport exported = ReadGroupForExport(folder, "Marcas");
    ASSERT_EQ(exported.questions.size(), 2u);
    EXPECT_EQ(exported.questions[0].answers, (Answers{"Todas", "uno", "dos"}));
    EXPECT_EQ(exported.questions[1].answers, (Answers{"dos", "uno", "tres", "cuatro"}));
    ASSERT_EQ(exported.warnings.size(), 1u);
    EXPECT_EQ(exported.warnings[0].name, "b.txt");
    EXPECT_NE(exported.warnings[0].reason.find("«*»"), std::string::npos);
}

TEST(ReadQuestions, SkipsAQuestionThatTheBankWouldNotReadWhole) {
    const std::string longAnswer(70 * 1024, 'x');
    const ReadQuestionsResult result =
        ReadQuestions(SourceFormat::Aiken, "Larga\nA) " + longAnswer +
                                               "\nB) corta\nANSWER: B\n\n"
                                               "Corta\nA) a\nB) b\nANSWER: A\n");
    ASSERT_EQ(result.questions.size(), 1u);
    EXPECT_EQ(result.questions[0].text, "Corta");
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].line, 1);
    EXPECT_NE(result.skipped[0].reason.find("KiB"), std::string::npos);
}

TEST(ReadQuestions, AnAnswerStartingWithABangIsNotPinnedByTheImport) {
    const ReadQuestionsResult result =
        ReadQuestions(SourceFormat::Gift, "::Grito:: ¿Cuál? {=!Hola ~adiós}");
    ASSERT_EQ(result.questions.size(), 1u);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].name, "Grito");
    EXPECT_EQ(ImportedQuestionLines(result.questions[0], "f.gift")[3], " !Hola");
}

TEST(ReadQuestions, AnAnswerStartingWithAStarIsNotMadeTheRightOneByTheImport) {
    const ReadQuestionsResult result =
        ReadQuestions(SourceFormat::Gift, "::Estrella:: ¿Cuál? {=bien ~*mal}");
    ASSERT_EQ(result.questions.size(), 1u);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(result.warnings[0].reason.find("«*»"), std::string::npos);
    const std::vector<std::string> lines = ImportedQuestionLines(result.questions[0], "f.gift");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "bien");
    EXPECT_EQ(lines[4], " *mal");
}

class RoundTrip : public testing::TestWithParam<SourceFormat> {};

// A group exported and imported again gives the same questions and answers, in the same order.
TEST_P(RoundTrip, ExportThenImportGivesTheSameQuestions) {
    ScratchFolder scratch;
    const ProgramFolder folder(scratch.path());
    const fs::path group = folder.groupFolder("Origen");
    WriteFile(group / "01.txt", "P-1\r\n\r\n¿Cuánto es 2 = 2? {sí} ~ # :: [x]\r\nVerdadero ~\r\n"
                                "!Falso {\r\n\\ barra\r\n");
    WriteFile(group / "02.txt", "P-2\r\n\r\nEl agua moja.\r\nVerdadero\r\nFalso\r\n");
    WriteFile(group / "03.txt", "P-3\r\n\r\nEl fuego moja.\r\nFalso\r\nVerdadero\r\n");
    WriteFile(group / "04.txt", "P-4\r\n\r\n<b>¿HTML?</b> &amp;\r\n<i>uno</i>\r\n\r\nA) tres\r\n");

    const GroupExport exported = ReadGroupForExport(folder, "Origen");
    ASSERT_EQ(exported.questions.size(), 4u);
    const std::string text = WriteQuestions(GetParam(), exported.questions, "Origen");
    const ReadQuestionsResult read = ReadQuestions(GetParam(), text);
    ASSERT_EQ(read.error, "");
    ASSERT_TRUE(read.skipped.empty()) << read.skipped.front().reason;
    const ImportOutcome imported = WriteImportedQuestions(folder, "Destino", read.questions, "x");
    ASSERT_EQ(imported.written.size(), 4u);

    const std::vector<std::string> files = ListQuestionFiles(folder, "Origen");
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QuestionFileContent before = ReadQuestionFile(group / files[i]);
        const QuestionFileContent after = ReadQuestionFile(imported.written[i]);
        EXPECT_EQ(after.questionText, before.questionText) << files[i];
        Answers expected = before.answerLines;
        for (std::string& answer : expected)
            if (answer.starts_with('!'))
                answer.erase(0, 1);
        EXPECT_EQ(after.answerLines, expected) << files[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Interchange, RoundTrip,
                         testing::Values(SourceFormat::Gift, SourceFormat::Aiken,
                                         SourceFormat::Moodle),
                         [](const testing::TestParamInfo<SourceFormat>& info) {
                             return std::string(info.param == SourceFormat::Moodle
                                                    ? "Moodle"
                                                    : SourceFormatTitle(info.param));
                         });

struct PlatformBank {
    const char* file;
    SourceFormat format;
};

class PlatformBankReads : public testing::TestWithParam<PlatformBank> {};

// Real files of a learning platform give what the platform makes of them (their .expected).
TEST_P(PlatformBankReads, AsThePlatformReadsIt) {
    const fs::path folder = fs::path(QUORVANE_INTERCHANGE_SAMPLES) / "platform";
    const fs::path source = folder / GetParam().file;
    const ReadQuestionsResult result =
        ReadQuestions(GetParam().format, ReadSourceFile(source).bytes);
    ASSERT_EQ(result.error, "");
    std::string got;
    for (const InterchangeQuestion& question : result.questions) {
        got += question.text;
        for (const std::string& answer : question.answers)
            got += "|" + answer;
        got += "\n";
    }
    for (const SourceNotice& skipped : result.skipped)
        got += "omitida " + std::to_string(skipped.line) + "\n";
    EXPECT_EQ(got, ReadFile(folder / (std::string(GetParam().file) + ".expected")));
}

INSTANTIATE_TEST_SUITE_P(Interchange, PlatformBankReads,
                         testing::Values(PlatformBank{"gift-examples.gift", SourceFormat::Gift},
                                         PlatformBank{"gift-questions.gift", SourceFormat::Gift},
                                         PlatformBank{"aiken-errors.txt", SourceFormat::Aiken},
                                         PlatformBank{"old-image-tag.xml", SourceFormat::Moodle}),
                         [](const testing::TestParamInfo<PlatformBank>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.file))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

TEST(FileStemFrom, KeepsLettersAndDigitsOnly) {
    EXPECT_EQ(FileStemFrom("examen de Biología 2º"), "examen-de-Biología-2º");
    EXPECT_EQ(FileStemFrom("../../etc"), "etc");
    EXPECT_EQ(FileStemFrom("..."), "pregunta");
    EXPECT_LE(FileStemFrom(std::string(100, 'a')).size(), 40u);
    EXPECT_EQ(FileStemFrom(std::string(39, 'a') + "ñ"), std::string(39, 'a'));
}

} // namespace
