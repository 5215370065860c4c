// Bad input on real program folders: odd files and names in the bank, a missing bank, a missing
// or read-only configuration folder, a settings file that is a folder. Each case runs what a
// session does with the folder (every group listed, every question read and built into a test,
// the count list and the settings loaded) and quorvane-examen on every group, and checks that
// all of it completes with what it should give, that nothing is written into the program folder,
// and that the settings files stay byte for byte as they were unless a save succeeded.
#include "hardening_fixture.h"

#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "bank/random_source.h"
#include "bank/test_assembly.h"
#include "bank/test_selection.h"
#include "settings/format_settings_store.h"
#include "text/utf8_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

namespace fs = std::filesystem;
using namespace hardening;

namespace {

std::string QuestionFile(const std::string& question, const std::vector<std::string>& answers) {
    std::string text = "ID-1\r\n\r\n" + question + "\r\n";
    for (const std::string& answer : answers)
        text += answer + "\r\n";
    return text;
}

bool IsUtf8(const std::string& text) {
    Utf8Check check;
    check.feed(text);
    return check.finish() != Utf8Check::Verdict::Invalid;
}

std::size_t CountContaining(const std::vector<std::string>& paragraphs, const std::string& part) {
    return static_cast<std::size_t>(
        std::count_if(paragraphs.begin(), paragraphs.end(),
                      [&](const std::string& p) { return p.find(part) != std::string::npos; }));
}

/// What a session does with a program folder, without the screens.
struct Session {
    std::vector<std::string> groups;
    std::map<std::string, QuestionFileList> files;
    std::map<std::string, std::vector<TestQuestion>> tests; // the second build of each group
    QuestionCountList counts;
    std::array<LoadedFormatRow, FormatRowCount> rows;
    std::map<std::string, ExamRun> exams; // by group; "" for a run without --grupo
};

class BadInput : public testing::Test {
protected:
    ScratchFolder scratch;
    const fs::path root = scratch.path() / "programa";
    const fs::path outputs = scratch.path() / "salida";
    const ProgramFolder folder{root};
    const fs::path bank = root / "Preguntas";
    const fs::path config = root / "datos configuracion";

    void SetUp() override {
        fs::create_directories(outputs);
        fs::create_directories(root);
    }

    void writeSettings() {
        WriteFile(config / "titulo1.txt", "Examen\r\nArial\r\n16\r\n");
        WriteFile(config / "titulo2.txt", "Nombre:\r\nArial\r\n12\r\n");
        WriteFile(config / "titulo3.txt", "\r\nArial\r\n10\r\n");
        WriteFile(config / "preguntas.txt", "Liberation Serif\r\n12\r\n");
        WriteFile(config / "respuestas.txt", "Liberation Serif\r\n11\r\n");
        WriteFile(config / "posiblestitulo1.txt", "Examen\r\nControl\r\n");
        WriteFile(config / "numeropreguntas.txt", "5\r\n10\r\n");
    }

    void writeNormalGroup() {
        WriteFile(bank / "Normal" / "p1.txt", QuestionFile("Pregunta normal", {"Sí", "No"}));
    }

    Session runSession() {
        Session session;
        session.groups = ListGroups(folder);
        for (const std::string& group : session.groups) {
            const QuestionFileList files = ListQuestionFiles(folder, group);
            session.files[group] = files;
            TestSelection selection{group, 32767};
            EngineRandomSource random(7);
            TestAssembly assembly(random, selection, folder.groupFolder(group), files);
            assembly.drawFirstPicks();
            assembly.BuildTest();
            session.tests[group] = assembly.BuildTest();
            session.exams[group] = RunExamen({"--carpeta", root.string(), "--grupo", group,
                                              "--semilla", "7", "--preguntas", "32767"},
                                             outputs);
        }
        if (session.groups.empty())
            session.exams[""] = RunExamen({"--carpeta", root.string()}, outputs);
        session.counts = ReadQuestionCountList(folder);
        session.rows = FormatSettingsStore(config).loadAll();
        return session;
    }

    /// Runs the session and checks that it left the program folder exactly as it was.
    Session runUntouched() {
        const Snapshot before = Snapshot::of(root);
        EXPECT_FALSE(before.entries.empty());
        Session session = runSession();
        const Snapshot after = Snapshot::of(root);
        EXPECT_EQ(after, before) << before.differences(after);
        return session;
    }
};

void ExpectDocument(const ExamRun& run) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.written);
    EXPECT_EQ(run.fault, "");
}

TEST_F(BadInput, BinaryFilesAreQuestionsWhoseTextReachesTheDocument) {
    std::string everyByte;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            everyByte += static_cast<char>(b);
    const std::string image = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20) +
                              std::string(64, '\0') + "\xff\xd8\xff\xe0";
    const std::string program = std::string("\x7f"
                                            "ELF\x02\x01\x01\0",
                                            8) +
                                std::string(40, '\0') + "\r\r\n\n\x1b[31m\x07\x08";
    const std::string markThenGarbage =
        "\xEF\xBB\xBF\xC3\r\n\xE2\x82\r\n\xF4\x90\x80\x80\xED\xA0\x80";
    WriteFile(bank / "Binarios" / "bytes.bin", everyByte);
    WriteFile(bank / "Binarios" / "imagen.png", image);
    WriteFile(bank / "Binarios" / "programa", program);
    WriteFile(bank / "Binarios" / "marca.txt", markThenGarbage);
    writeSettings();

    const Session session = runUntouched();
    ASSERT_EQ(session.groups, std::vector<std::string>{"Binarios"});
    EXPECT_EQ(session.files.at("Binarios"),
              (QuestionFileList{"bytes.bin", "imagen.png", "marca.txt", "programa"}));
    const std::vector<TestQuestion>& test = session.tests.at("Binarios");
    ASSERT_EQ(test.size(), 4u);
    for (const TestQuestion& question : test) {
        EXPECT_TRUE(IsUtf8(question.text)) << question.number;
        EXPECT_LE(question.answers.size(), 26u);
        for (const std::string& answer : question.answers)
            EXPECT_TRUE(IsUtf8(answer)) << question.number;
    }
    ExpectDocument(session.exams.at("Binarios"));
}

TEST_F(BadInput, EmptyFileAndFileOfOnlyCrsGiveEmptyQuestions) {
    WriteFile(bank / "Raros" / "a vacio.txt", "");
    WriteFile(bank / "Raros" / "b retornos.txt", std::string(5, '\r'));
    WriteFile(bank / "Raros" / "c normal.txt", QuestionFile("Pregunta normal", {"Sí", "No"}));
    writeSettings();

    const QuestionFileContent empty = ReadQuestionFile(bank / "Raros" / "a vacio.txt");
    EXPECT_EQ(empty.questionText, "");
    EXPECT_TRUE(empty.answerLines.empty());
    EXPECT_EQ(empty.answerLineCount, 0);
    // Five lone CRs are five empty lines: the third is the question, two answers follow.
    const QuestionFileContent returns = ReadQuestionFile(bank / "Raros" / "b retornos.txt");
    EXPECT_EQ(returns.questionText, "");
    EXPECT_EQ(returns.answerLines, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(returns.answerLineCount, 2);

    const Session session = runUntouched();
    const std::vector<TestQuestion>& test = session.tests.at("Raros");
    ASSERT_EQ(test.size(), 3u);
    std::vector<std::size_t> answerCounts;
    for (const TestQuestion& question : test)
        answerCounts.push_back(question.answers.size());
    std::sort(answerCounts.begin(), answerCounts.end());
    EXPECT_EQ(answerCounts, (std::vector<std::size_t>{0, 2, 2}));
    const ExamRun& exam = session.exams.at("Raros");
    ExpectDocument(exam);
    EXPECT_EQ(CountContaining(exam.paragraphs, "Pregunta normal"), 1u);
}

TEST_F(BadInput, HundredThousandAnswerLinesKeepTheFirst26) {
    // About 2.5 MB, so that the file is read in pieces rather than whole.
    std::string text = "ID\r\n\r\nPregunta larga\r\n";
    char line[40];
    for (int i = 1; i <= 100000; ++i) {
        std::snprintf(line, sizeof line, "Respuesta n\xC3\xBAmero %06d\r\n", i);
        text += line;
    }
    ASSERT_GT(text.size(), 2u << 20);
    WriteFile(bank / "Largo" / "larga.txt", text);
    writeSettings();

    const QuestionFileContent content = ReadQuestionFile(bank / "Largo" / "larga.txt");
    EXPECT_EQ(content.questionText, "Pregunta larga");
    // Only the first MiB is read: the answer lines that lie in it.
    const std::string first = text.substr(0, MaxQuestionFileBytes);
    const auto linesInFirst =
        std::count(first.begin(), first.end(), '\n') - 3 + (first.ends_with('\n') ? 0 : 1);
    EXPECT_EQ(content.answerLineCount, linesInFirst);
    EXPECT_TRUE(content.cut);
    ASSERT_EQ(content.answerLines.size(), 26u);
    EXPECT_EQ(content.answerLines.front(), "Respuesta número 000001");
    EXPECT_EQ(content.answerLines.back(), "Respuesta número 000026");

    const Session session = runUntouched();
    ASSERT_EQ(session.tests.at("Largo").size(), 1u);
    EXPECT_EQ(session.tests.at("Largo")[0].answers.size(), 26u);
    const ExamRun& exam = session.exams.at("Largo");
    ExpectDocument(exam);
    EXPECT_EQ(CountContaining(exam.paragraphs, "Respuesta número"), 26u);
    EXPECT_EQ(CountContaining(exam.paragraphs, "Respuesta número 000027"), 0u);
}

TEST_F(BadInput, UnreadableFileIsListedAndLeftOutOfTheTest) {
    const fs::path closedFile = bank / "Grupo" / "cerrada.txt";
    WriteFile(closedFile, QuestionFile("Pregunta cerrada", {"Uno", "Dos"}));
    WriteFile(bank / "Grupo" / "normal.txt", QuestionFile("Pregunta normal", {"Sí", "No"}));
    WriteFile(bank / "Cerrado" / "dentro.txt", QuestionFile("Pregunta dentro", {"Uno"}));
    writeSettings();
    fs::permissions(closedFile, fs::perms::none);
    fs::permissions(bank / "Cerrado", fs::perms::none);

    const Session session = runUntouched();
    EXPECT_EQ(session.groups, (std::vector<std::string>{"Cerrado", "Grupo"}));
    EXPECT_EQ(session.files.at("Grupo"), (QuestionFileList{"cerrada.txt", "normal.txt"}));
    ExpectDocument(session.exams.at("Grupo"));
    ExpectDocument(session.exams.at("Cerrado"));
    const QuestionFileContent closed = ReadQuestionFile(closedFile);
    if (RunningAsRoot()) {
        // Root reads whatever the rights say: the file is an ordinary question then.
        RecordProperty("note", "run as root: rights do not keep the file or the folder closed");
        EXPECT_EQ(closed.questionText, "Pregunta cerrada");
        EXPECT_EQ(session.files.at("Cerrado"), QuestionFileList{"dentro.txt"});
    } else {
        EXPECT_EQ(closed.questionText, "");
        EXPECT_TRUE(closed.answerLines.empty());
        EXPECT_TRUE(session.files.at("Cerrado").empty());
        // No empty question stands in for it.
        ASSERT_EQ(session.tests.at("Grupo").size(), 1u);
        EXPECT_EQ(session.tests.at("Grupo")[0].text, "Pregunta normal");
        EXPECT_EQ(CountContaining(session.exams.at("Grupo").paragraphs, "Pregunta normal"), 1u);
        EXPECT_EQ(CountContaining(session.exams.at("Grupo").paragraphs, "Pregunta cerrada"), 0u);
    }
}

TEST_F(BadInput, NamesWithQuotesAmpersandsAngleBracketsAccentsAndSpaces) {
    const std::string group =
        "Examen \"final\" & <repaso> de la se\xC3\xB1ora N\xC3\xBA\xC3\xB1\x65z";
    const std::string file = "pregunta \"1\" & <b> 'ñ' ;$(true).txt";
    const std::string question = "¿Qué es <w:t> & \"&amp;\" ']]>'?";
    WriteFile(bank / fs::path(group) / file, QuestionFile(question, {"a < b", "c > d & e"}));
    writeSettings();

    const Session session = runUntouched();
    ASSERT_EQ(session.groups, std::vector<std::string>{group});
    EXPECT_EQ(session.files.at(group), QuestionFileList{file});
    ASSERT_EQ(session.tests.at(group).size(), 1u);
    EXPECT_EQ(session.tests.at(group)[0].text, question);
    const ExamRun& exam = session.exams.at(group);
    ExpectDocument(exam);
    EXPECT_EQ(CountContaining(exam.paragraphs, question), 1u);
    EXPECT_EQ(CountContaining(exam.paragraphs, "a < b"), 1u);
    EXPECT_EQ(CountContaining(exam.paragraphs, "c > d & e"), 1u);
}

TEST_F(BadInput, MissingQuestionBankGivesNoGroupsAndNoDocument) {
    writeSettings();

    const Session session = runUntouched();
    EXPECT_TRUE(session.groups.empty());
    const ExamRun& exam = session.exams.at("");
    EXPECT_EQ(exam.status, 2);
    EXPECT_NE(exam.err.find("no hay ningún grupo"), std::string::npos) << exam.err;
    EXPECT_FALSE(exam.written);
    EXPECT_EQ(session.counts.entries, (std::vector<std::string>{"5", "10"}));
    EXPECT_EQ(session.rows[0].titleText, "Examen");
}

TEST_F(BadInput, MissingConfigurationFolderGivesDefaultsAndASaveCreatesNothing) {
    writeNormalGroup();

    const Session session = runUntouched();
    EXPECT_EQ(session.counts.entries, (std::vector<std::string>{"10", "20", "30"}));
    EXPECT_EQ(session.counts.defaultCount, 10);
    for (const LoadedFormatRow& row : session.rows) {
        EXPECT_FALSE(row.titleText || row.fontName || row.sizeText);
        EXPECT_TRUE(row.titleChoices.empty());
    }
    ExpectDocument(session.exams.at("Normal"));

    FormatRow row;
    row.titleText = "Examen";
    row.fontName = "Arial";
    row.sizeText = "12";
    const Snapshot before = Snapshot::of(root);
    EXPECT_FALSE(FormatSettingsStore(config).saveRow(0, row).saved);
    EXPECT_FALSE(fs::exists(config));
    EXPECT_EQ(Snapshot::of(root), before);
}

/// A save into a configuration folder that may refuse it: every file stays byte for byte as it
/// was, except the saved one, which holds exactly the new lines when the save succeeded.
void ExpectSavedWholeOrNotAtAll(const fs::path& config, std::int16_t r, const FormatRow& row,
                                const std::string& newBytes) {
    const Snapshot before = Snapshot::of(config);
    const SaveResult saved = FormatSettingsStore(config).saveRow(r, row);
    Snapshot after = Snapshot::of(config);
    const std::string name = FormatSettingsStore::settingsFileName(r);
    if (saved.saved) {
        ASSERT_EQ(after.entries.count(name), 1u);
        EXPECT_EQ(after.entries[name].bytes, newBytes);
        after.entries[name] = before.entries.at(name);
    } else {
        EXPECT_NE(saved.error, "");
    }
    EXPECT_EQ(after, before) << before.differences(after);
}

TEST_F(BadInput, ReadOnlyConfigurationFolderLoadsAndTakesASaveWholeOrNotAtAll) {
    writeNormalGroup();
    writeSettings();
    fs::permissions(config / "titulo3.txt", fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(config, fs::perms::owner_read | fs::perms::owner_exec);

    const Session session = runUntouched();
    EXPECT_EQ(session.rows[0].titleText, "Examen");
    EXPECT_EQ(session.rows[4].sizeText, "11");
    EXPECT_EQ(session.rows[0].titleChoices, (std::vector<std::string>{"Examen", "Control"}));
    EXPECT_EQ(session.counts.defaultCount, 5);
    ExpectDocument(session.exams.at("Normal"));

    FormatRow row;
    row.titleText = "Control de física";
    row.fontName = "Arial";
    row.sizeText = "14";
    if (RunningAsRoot())
        RecordProperty("note", "run as root: the read-only folder and file take the save");
    ExpectSavedWholeOrNotAtAll(config, 1, row, "Control de f\xEDsica\r\nArial\r\n14\r\n");
    ExpectSavedWholeOrNotAtAll(config, 2, row, "Control de f\xEDsica\r\nArial\r\n14\r\n");
    if (!RunningAsRoot()) {
        EXPECT_FALSE(FormatSettingsStore(config).saveRow(1, row).saved);
    }
}

TEST_F(BadInput, SettingsFileThatIsAFolderIsSkippedAndNeverReplaced) {
    writeNormalGroup();
    writeSettings();
    for (const char* name : {"titulo1.txt", "numeropreguntas.txt", "posiblestitulo1.txt"}) {
        fs::remove(config / name);
        WriteFile(config / name / "dentro.txt", "no es un fichero\r\n");
    }

    const Session session = runUntouched();
    EXPECT_FALSE(session.rows[0].titleText || session.rows[0].fontName || session.rows[0].sizeText);
    EXPECT_TRUE(session.rows[0].titleChoices.empty());
    EXPECT_EQ(session.rows[1].titleText, "Nombre:");
    EXPECT_EQ(session.rows[3].fontName, "Liberation Serif");
    EXPECT_EQ(session.counts.entries, (std::vector<std::string>{"10", "20", "30"}));
    ExpectDocument(session.exams.at("Normal"));

    FormatRow row;
    row.fontName = "Arial";
    row.sizeText = "14";
    const Snapshot before = Snapshot::of(config);
    EXPECT_FALSE(FormatSettingsStore(config).saveRow(0, row).saved);
    EXPECT_EQ(Snapshot::of(config), before);
    ExpectSavedWholeOrNotAtAll(config, 3, row, "Arial\r\n14\r\n");
    EXPECT_EQ(TryReadFile(config / "preguntas.txt"), "Arial\r\n14\r\n");
}

} // namespace
