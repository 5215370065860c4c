#include "bank/question_bank.h"

#include "bank/program_folder.h"
#include "bank_fixture.h"
#include "text/line_reader.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <atomic>

#include <dlfcn.h>
#include <sys/stat.h>

// Every stat() of the program lands here first and is counted while a test asks for it; the
// standard library's file status goes through it.
namespace {
std::atomic<bool> g_countStats{false};
std::atomic<int> g_stats{0};
} // namespace

extern "C" int stat(const char* path, struct stat* into) noexcept {
    using Stat = int (*)(const char*, struct stat*);
    static const auto next = reinterpret_cast<Stat>(::dlsym(RTLD_NEXT, "stat"));
    if (g_countStats)
        ++g_stats;
    return next(path, into);
}
#endif

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class BankFolder : public testing::Test {
protected:
    ScratchFolder temp;
    ProgramFolder folder{temp.path()};

    fs::path bank() const { return folder.questionBank(); }
    void makeGroup(const std::string& name) { fs::create_directories(bank() / PathFromUtf8(name)); }
    void makeFile(const std::string& group, const std::string& name,
                  const std::string& bytes = "x") {
        WriteFile(folder.groupFolder(group) / PathFromUtf8(name), bytes);
    }
};

// ---- ListGroups ----

TEST_F(BankFolder, GroupsAreTheSubfoldersSortedWithoutRegardToCase) {
    for (const char* name : {"b", "A", "c", "Árbol", "Zoología"})
        makeGroup(name);
    makeGroup("c/deeper");
    WriteFile(bank() / "loose file.txt", "x");
    EXPECT_EQ(ListGroups(folder), (Names{"A", "Árbol", "b", "c", "Zoología"}));
}

TEST_F(BankFolder, MissingBankGivesNoGroups) {
    EXPECT_TRUE(ListGroups(folder).empty());
    WriteFile(bank(), "a file where the bank should be");
    EXPECT_TRUE(ListGroups(folder).empty());
}

TEST_F(BankFolder, HiddenFoldersAreNoGroupsAndLinksCountAsWhatTheyReach) {
#ifdef _WIN32
    GTEST_SKIP() << "a dot-name hides nothing on Windows, and symbolic links need a privilege "
                    "there; see question_bank_windows_test.cpp";
#endif
    makeGroup("Historia");
    makeGroup(".oculto");
    fs::create_directory(temp.path() / "elsewhere");
    fs::create_directory_symlink(temp.path() / "elsewhere", bank() / "Enlace");
    fs::create_directory_symlink(temp.path() / "gone", bank() / "Roto");
    EXPECT_EQ(ListGroups(folder), (Names{"Enlace", "Historia"}));
}

TEST_F(BankFolder, UnreadableBankGivesNoGroups) {
#ifdef _WIN32
    GTEST_SKIP()
        << "std::filesystem on Windows can take the write right away, never the read right";
#endif
    if (RunningAsRoot())
        GTEST_SKIP() << "root lists a folder without read rights";
    makeGroup("Historia");
    fs::permissions(bank(), fs::perms::none);
    EXPECT_TRUE(ListGroups(folder).empty());
}

// ---- ListQuestionFiles ----

TEST_F(BankFolder, QuestionFilesArePlainVisibleFilesSortedWithoutRegardToCase) {
    makeGroup("Ciencias");
    for (const char* name : {"pregunta2.txt", "Pregunta1.TXT", "sin extension", "ñu", "nube"})
        makeFile("Ciencias", name);
    makeFile("Ciencias", ".oculta");
    makeFile("Ciencias", "solo lectura");
    fs::permissions(folder.groupFolder("Ciencias") / "solo lectura", fs::perms::owner_read);
    fs::create_directory(folder.groupFolder("Ciencias") / "subcarpeta");
    EXPECT_EQ(
        ListQuestionFiles(folder, "Ciencias"),
        (Names{"nube", "ñu", "Pregunta1.TXT", "pregunta2.txt", "sin extension", "solo lectura"}));
}

TEST_F(BankFolder, NamesWithAnyCharactersAreListedAsTheyAre) {
#ifdef _WIN32
    // Windows allows no " < > in a name; characters outside Windows-1252 reach it as UTF-16.
    const Names names = {"  espacios", "a & b", "árbol", "it's", "Ωμέγα", "日本語"};
    const std::string group = "Grupo & 'raro' Ω";
#else
    const Names names = {"  espacios", "\"comillas\"", "a & b", "a<b>", "árbol", "it's"};
    const std::string group = "Grupo & <raro> \"1\"";
#endif
    makeGroup(group);
    for (const std::string& name : names)
        makeFile(group, name);
    EXPECT_EQ(ListQuestionFiles(folder, group), names);
}

TEST_F(BankFolder, LinksToFilesAreQuestionsAndOtherEntriesAreNot) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows, and Windows has no named pipes "
                    "in a folder";
#endif
    makeGroup("Historia");
    const fs::path group = folder.groupFolder("Historia");
    makeFile("Historia", "real");
    WriteFile(temp.path() / "outside", "x");
    fs::create_symlink(temp.path() / "outside", group / "enlace");
    fs::create_symlink(temp.path() / "missing", group / "roto");
    fs::create_directory_symlink(temp.path(), group / "enlace a carpeta");
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((group / "tuberia").c_str(), 0600), 0);
#endif
    EXPECT_EQ(ListQuestionFiles(folder, "Historia"), (Names{"enlace", "real"}));
}

TEST_F(BankFolder, ListingStatsOnlyTheLinks) {
#ifdef _WIN32
    GTEST_SKIP() << "counts the calls of POSIX stat()";
#else
    makeGroup("Muchas");
    const fs::path group = folder.groupFolder("Muchas");
    for (int k = 0; k < 200; ++k)
        makeFile("Muchas", "pregunta" + std::to_string(k));
    fs::create_directory(group / "subcarpeta");
    WriteFile(temp.path() / "fuera", "x");
    fs::create_symlink(temp.path() / "fuera", group / "enlace");

    // The stat of the link is what counting sees; files and folders cost none.
    g_stats = 0;
    g_countStats = true;
    const QuestionFileList files = ListQuestionFiles(folder, "Muchas");
    g_countStats = false;
    EXPECT_EQ(files.size(), 201u);
    EXPECT_EQ(g_stats, 1);
#endif
}

TEST_F(BankFolder, GroupOfOnlySubfoldersHasNoQuestionFiles) {
    makeGroup("Vacio/uno");
    makeGroup("Vacio/dos");
    EXPECT_TRUE(ListQuestionFiles(folder, "Vacio").empty());
}

TEST_F(BankFolder, NameThatIsNoGroupFolderGivesNoFiles) {
    WriteFile(bank() / "loose.txt", "x");
    makeGroup("g");
    makeFile("g", "q");
    for (const char* group : {"", ".", "..", "g/..", "missing"})
        EXPECT_TRUE(ListQuestionFiles(folder, group).empty()) << '"' << group << '"';
}

TEST_F(BankFolder, UnreadableGroupFolderGivesNoFiles) {
#ifdef _WIN32
    GTEST_SKIP()
        << "std::filesystem on Windows can take the write right away, never the read right";
#endif
    if (RunningAsRoot())
        GTEST_SKIP() << "root lists a folder without read rights";
    makeGroup("g");
    makeFile("g", "q");
    fs::permissions(folder.groupFolder("g"), fs::perms::none);
    EXPECT_TRUE(ListQuestionFiles(folder, "g").empty());
}

// ---- ReadQuestionFile ----

struct QuestionCase {
    const char* name;
    std::string bytes;
    std::string text;
    Names answers;
    long long count;
};

std::ostream& operator<<(std::ostream& os, const QuestionCase& c) {
    return os << c.name;
}

std::string numberedLines(int from, int to) {
    std::string out;
    for (int k = from; k <= to; ++k)
        out += Numbered("r", k) + "\r\n";
    return out;
}

Names numberedNames(int from, int to) {
    Names out;
    for (int k = from; k <= to; ++k)
        out.push_back(Numbered("r", k));
    return out;
}

class ReadQuestionFileCase : public testing::TestWithParam<QuestionCase> {};

TEST_P(ReadQuestionFileCase, GivesTextAnswersAndCount) {
    ScratchFolder temp;
    const fs::path file = temp.path() / "q";
    WriteFile(file, GetParam().bytes);
    const QuestionFileContent content = ReadQuestionFile(file);
    EXPECT_EQ(content.questionText, GetParam().text);
    EXPECT_EQ(content.answerLines, GetParam().answers);
    EXPECT_EQ(content.answerLineCount, GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadQuestionFileCase,
    testing::Values(
        QuestionCase{"ThreeAnswers",
                     CrLfLines({"17", "", "¿Capital de Francia?", "París", "Roma", "Lyon"}),
                     "¿Capital de Francia?", Names{"París", "Roma", "Lyon"}, 3},
        QuestionCase{"EmptyLineAfterFinalLineEndIsAnAnswer",
                     CrLfLines({"17", "", "q", "a", "b", "c", ""}), "q", Names{"a", "b", "c", ""},
                     4},
        QuestionCase{"LastAnswerWithoutLineEnd", "1\r\n2\r\nq\r\na\r\nb", "q", Names{"a", "b"}, 2},
        QuestionCase{"LoneCrEndsLines", "1\r2\rq\ra", "q", Names{"a"}, 1},
        QuestionCase{"LoneLfEndsLines", "1\n\nq\na\nb\n", "q", Names{"a", "b"}, 2},
        QuestionCase{"EveryLineEndInOneFile", "1\r\n2\nq\ra\r\n\nb", "q", Names{"a", "", "b"}, 3},
        QuestionCase{"ExactlyThreeLines", CrLfLines({"1", "2", "q"}), "q", Names{}, 0},
        QuestionCase{"TwoLinesGiveTheSecond", CrLfLines({"uno", "dos"}), "dos", Names{}, 0},
        QuestionCase{"OneLineGivesIt", "solo", "solo", Names{}, 0},
        QuestionCase{"ZeroBytes", "", "", Names{}, 0},
        QuestionCase{"OnlyCrs", "\r\r\r\r\r", "", Names{"", ""}, 2},
        QuestionCase{"BlanksAreKept", CrLfLines({"1", "2", "  q  ", "  a", "\t"}), "  q  ",
                     Names{"  a", "\t"}, 2},
        QuestionCase{"Windows1252", "1\r\n2\r\n\xBFQu\xE9?\r\nS\xED\r\n", "¿Qué?", Names{"Sí"}, 1},
        QuestionCase{"NulBytes", std::string("1\r\n2\r\nq\0q\r\n\0\r\n", 14),
                     std::string("q\0q", 3), Names{std::string("\0", 1)}, 1},
        QuestionCase{"ThirtyAnswersStoreTwentySix", "1\r\n2\r\nq\r\n" + numberedLines(1, 30), "q",
                     numberedNames(1, 26), 30}),
    [](const testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.name); });

TEST(ReadQuestionFile, FileThatCannotBeReadGivesEmptyTextAndNoAnswers) {
    ScratchFolder temp;
    for (const fs::path& path : {temp.path() / "missing", temp.path()}) {
        const QuestionFileContent content = ReadQuestionFile(path);
        EXPECT_EQ(content.questionText, "");
        EXPECT_TRUE(content.answerLines.empty());
        EXPECT_EQ(content.answerLineCount, 0);
    }
}

TEST(ReadQuestionFile, UnreadableFileGivesEmptyTextAndNoAnswers) {
#ifdef _WIN32
    GTEST_SKIP()
        << "std::filesystem on Windows can take the write right away, never the read right";
#endif
    if (RunningAsRoot())
        GTEST_SKIP() << "root reads a file without read rights";
    ScratchFolder temp;
    const fs::path file = temp.path() / "locked";
    WriteFile(file, CrLfLines({"1", "2", "q", "a"}));
    fs::permissions(file, fs::perms::none);
    const QuestionFileContent content = ReadQuestionFile(file);
    EXPECT_EQ(content.questionText, "");
    EXPECT_EQ(content.answerLineCount, 0);
}

TEST(ReadQuestionFile, LongLinesAreCutAndTheLinesAfterThemRead) {
    ScratchFolder temp;
    const fs::path file = temp.path() / "long";
    const std::size_t limit = LineReader::MaxLineBytes;
    WriteFile(file, "1\r\n2\r\n" + std::string(limit + 30000, 'Q') + "\r\n" +
                        std::string(limit + 1, 'a') + "\nb\n");
    const QuestionFileContent content = ReadQuestionFile(file);
    EXPECT_TRUE(content.questionText == std::string(limit, 'Q'));
    ASSERT_EQ(content.answerLines.size(), 2u);
    EXPECT_TRUE(content.answerLines[0] == std::string(limit, 'a'));
    EXPECT_EQ(content.answerLines[1], "b");
    EXPECT_TRUE(content.cut);
}

TEST(ReadQuestionFile, OnlyTheFirstMebibyteIsRead) {
    ScratchFolder temp;
    const fs::path file = temp.path() / "large";
    // 20 answers of 60,000 bytes: 17 lie whole in the first MiB, the 18th in part.
    const std::string answer(60000, 'r');
    std::string bytes = "1\r\n2\r\nq\r\n";
    for (int k = 0; k < 20; ++k)
        bytes += answer + "\r\n";
    WriteFile(file, bytes);
    const QuestionFileContent content = ReadQuestionFile(file);
    EXPECT_EQ(content.questionText, "q");
    EXPECT_EQ(content.answerLineCount, 18);
    ASSERT_EQ(content.answerLines.size(), 18u);
    EXPECT_TRUE(content.answerLines[16] == answer);
    EXPECT_EQ(content.answerLines[17].size(), MaxQuestionFileBytes - 9 - 17 * 60002);
    EXPECT_TRUE(content.cut);
}

TEST(ReadQuestionFile, FileWithinTheLimitsIsNotCut) {
    ScratchFolder temp;
    const fs::path file = temp.path() / "q";
    WriteFile(file, "1\r\n2\r\n" + std::string(LineReader::MaxLineBytes, 'q') + "\r\na");
    EXPECT_FALSE(ReadQuestionFile(file).cut);
}

TEST(VisibleGroupName, QuotesANameThatBeginsOrEndsWithABlank) {
    EXPECT_EQ(VisibleGroupName("Historia"), "Historia");
    EXPECT_EQ(VisibleGroupName("Historia de España"), "Historia de España");
    EXPECT_EQ(VisibleGroupName("Historia "), "«Historia »");
    EXPECT_EQ(VisibleGroupName(" Historia"), "« Historia»");
    EXPECT_EQ(VisibleGroupName("Historia\t"), "«Historia\t»");
    EXPECT_EQ(VisibleGroupName("Historia\xC2\xA0"), "«Historia\xC2\xA0»");
    EXPECT_EQ(VisibleGroupName(""), "");
}

// ---- ReadQuestionCountList ----

TEST_F(BankFolder, CountListGivesEveryLineAndTheFirstAsDefault) {
    WriteFile(folder.questionCountListFile(), CrLfLines({"10", "20", "30"}));
    QuestionCountList list = ReadQuestionCountList(folder);
    EXPECT_EQ(list.entries, (Names{"10", "20", "30"}));
    EXPECT_EQ(list.defaultCount, std::int16_t{10});

    WriteFile(folder.questionCountListFile(), "diez\r\n20\r\n\r\n 7,5 ");
    list = ReadQuestionCountList(folder);
    EXPECT_EQ(list.entries, (Names{"diez", "20", "", " 7,5 "}));
    EXPECT_EQ(list.defaultCount, std::nullopt);
}

TEST_F(BankFolder, CountListKeepsItsFirstThousandEntries) {
    std::string bytes;
    for (int i = 1; i <= 5000; ++i)
        bytes += std::to_string(i) + "\r\n";
    WriteFile(folder.questionCountListFile(), bytes);
    const QuestionCountList list = ReadQuestionCountList(folder);
    ASSERT_EQ(list.entries.size(), 1000u);
    EXPECT_EQ(list.entries.back(), "1000");
    EXPECT_EQ(list.defaultCount, std::int16_t{1});
    EXPECT_TRUE(list.cut);

    WriteFile(folder.questionCountListFile(), CrLfLines({"10", "20"}));
    EXPECT_FALSE(ReadQuestionCountList(folder).cut);
}

TEST_F(BankFolder, EmptyCountListGivesOneEmptyEntryAndNoDefault) {
    WriteFile(folder.questionCountListFile(), "");
    const QuestionCountList list = ReadQuestionCountList(folder);
    EXPECT_EQ(list.entries, Names{""});
    EXPECT_EQ(list.defaultCount, std::nullopt);
}

TEST_F(BankFolder, MissingCountListGivesTenTwentyThirty) {
    QuestionCountList list = ReadQuestionCountList(folder);
    EXPECT_EQ(list.entries, (Names{"10", "20", "30"}));
    EXPECT_EQ(list.defaultCount, std::int16_t{10});

    fs::create_directories(folder.questionCountListFile()); // a folder in its place
    list = ReadQuestionCountList(folder);
    EXPECT_EQ(list.entries, (Names{"10", "20", "30"}));
}

TEST_F(BankFolder, UnreadableCountListGivesTenTwentyThirty) {
#ifdef _WIN32
    GTEST_SKIP()
        << "std::filesystem on Windows can take the write right away, never the read right";
#endif
    if (RunningAsRoot())
        GTEST_SKIP() << "root reads a file without read rights";
    WriteFile(folder.questionCountListFile(), CrLfLines({"5", "15"}));
    fs::permissions(folder.questionCountListFile(), fs::perms::none);
    const QuestionCountList list = ReadQuestionCountList(folder);
    EXPECT_EQ(list.entries, (Names{"10", "20", "30"}));
    EXPECT_EQ(list.defaultCount, std::int16_t{10});
}

struct UsableCountCase {
    const char* name;
    Names entries;
    std::optional<std::size_t> entry; // none: no entry is usable
    std::int16_t count;
};

void PrintTo(const UsableCountCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstUsableCountCase : public testing::TestWithParam<UsableCountCase> {};

TEST_P(FirstUsableCountCase, TakesTheFirstEntryThatGivesOneQuestionOrMore) {
    const UsableCountCase& c = GetParam();
    QuestionCountList list;
    list.entries = c.entries;
    list.defaultCount = CountFromDefaultEntry(c.entries.front());
    const std::optional<UsableCount> usable = FirstUsableCount(list);
    ASSERT_EQ(usable.has_value(), c.entry.has_value());
    if (usable) {
        EXPECT_EQ(usable->entry, *c.entry);
        EXPECT_EQ(usable->count, c.count);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, FirstUsableCountCase,
    testing::Values(UsableCountCase{"FirstEntry", {"10", "20"}, 0, 10},
                    UsableCountCase{"Word", {"diez", "20"}, 1, 20},
                    UsableCountCase{"Negative", {"-5", "abc", "15"}, 2, 15},
                    UsableCountCase{"OutOfRange", {"40000", "40000", "7"}, 2, 7},
                    UsableCountCase{"EmptyLine", {"", "10 preguntas"}, 1, 10},
                    UsableCountCase{"Zero", {"0", "0", "3,5"}, 2, 3},
                    UsableCountCase{"NoneUsable", {"diez", "", "-1", "0"}, std::nullopt, 0},
                    UsableCountCase{"OnlyAnEmptyEntry", {""}, std::nullopt, 0}),
    [](const testing::TestParamInfo<UsableCountCase>& info) { return info.param.name; });

// ---- The two count conversions ----

struct CountCase {
    const char* name;
    std::string entry;
    std::optional<std::int16_t> count;
};

std::ostream& operator<<(std::ostream& os, const CountCase& c) {
    return os << c.name;
}

std::string countCaseName(const testing::TestParamInfo<CountCase>& info) {
    return info.param.name;
}

class DefaultEntryCount : public testing::TestWithParam<CountCase> {};

TEST_P(DefaultEntryCount, ReadsTheWholeEntry) {
    EXPECT_EQ(CountFromDefaultEntry(GetParam().entry), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DefaultEntryCount,
    testing::Values(CountCase{"Digits", "25", 25}, CountCase{"BlanksAround", " \t15  ", 15},
                    CountCase{"Signs", "-3", -3}, CountCase{"PlusSign", "+4", 4},
                    CountCase{"DecimalCommaHalfUp", "7,5", 8},
                    CountCase{"DecimalCommaHalfDown", "6,5", 6},
                    CountCase{"DecimalPoint", "6.5", 6}, CountCase{"AboveHalf", "6.51", 7},
                    CountCase{"NegativeHalf", "-2.5", -2}, CountCase{"LeadingPoint", ",7", 1},
                    CountCase{"TrailingPoint", "9.", 9}, CountCase{"Exponent", "1E2", 100},
                    CountCase{"Top", "32767", 32767}, CountCase{"Bottom", "-32768", -32768},
                    CountCase{"TopHalfRoundsOut", "32767.5", std::nullopt},
                    CountCase{"BottomHalfRoundsIn", "-32768.5", -32768},
                    CountCase{"AboveRange", "40000", std::nullopt},
                    CountCase{"Huge", "1e999", std::nullopt}, CountCase{"Empty", "", std::nullopt},
                    CountCase{"Blank", "   ", std::nullopt},
                    CountCase{"Word", "diez", std::nullopt},
                    CountCase{"TextAfterNumber", "10 preguntas", std::nullopt},
                    CountCase{"InnerBlank", "1 0", std::nullopt},
                    CountCase{"TwoSeparators", "1,5.2", std::nullopt},
                    CountCase{"LineFeedIsNoBlank", "10\n", std::nullopt},
                    CountCase{"SignAlone", "-", std::nullopt}),
    countCaseName);

class ChosenEntryCount : public testing::TestWithParam<CountCase> {};

TEST_P(ChosenEntryCount, ReadsTheNumberAtTheStart) {
    EXPECT_EQ(CountFromChosenEntry(GetParam().entry), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ChosenEntryCount,
    testing::Values(
        CountCase{"Digits", "20", 20}, CountCase{"HalfToEvenUp", "7.5", 8},
        CountCase{"HalfToEvenDown", "6.5", 6}, CountCase{"TextAfter", "10 preguntas", 10},
        CountCase{"Empty", "", 0}, CountCase{"NoNumber", "preguntas 10", 0},
        CountCase{"BlanksTabsLineFeedsAnywhere", " 1\t2\n 5", 125},
        CountCase{"BlankInsideTheFraction", "2 . 5 0", 2}, CountCase{"CommaStops", "7,9", 7},
        CountCase{"SecondPointStops", "1.5.9", 2}, CountCase{"Negative", "-12", -12},
        CountCase{"SignThenBlank", "- 3", -3}, CountCase{"Exponent", "2e1x", 20},
        CountCase{"ExponentWithoutDigits", "3e", 3}, CountCase{"CarriageReturnStops", "1\r2", 1},
        CountCase{"PointAlone", ".", 0}, CountCase{"SmallFraction", ".4", 0},
        CountCase{"Top", "32767", 32767}, CountCase{"AboveRange", "32768", std::nullopt},
        CountCase{"BelowRange", "-40000 preguntas", std::nullopt}, CountCase{"Tiny", "1e-999", 0}),
    countCaseName);

class TypedEntryCount : public testing::TestWithParam<CountCase> {};

TEST_P(TypedEntryCount, TakesOnlyAWholeNumberFromOneTo32767) {
    EXPECT_EQ(CountFromTypedEntry(GetParam().entry), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TypedEntryCount,
    testing::Values(
        CountCase{"Digits", "12", 12}, CountCase{"One", "1", 1}, CountCase{"Top", "32767", 32767},
        CountCase{"BlanksAround", " \t10 ", 10}, CountCase{"LeadingZeros", "007", 7},
        CountCase{"Zero", "0", std::nullopt}, CountCase{"AboveRange", "32768", std::nullopt},
        CountCase{"ManyLeadingZeros", "000000012", 12},
        CountCase{"Huge", "99999999999999999999", std::nullopt},
        CountCase{"Negative", "-3", std::nullopt}, CountCase{"PlusSign", "+4", std::nullopt},
        CountCase{"Fraction", "7.5", std::nullopt}, CountCase{"DecimalComma", "7,5", std::nullopt},
        CountCase{"TextAfter", "10 preguntas", std::nullopt},
        CountCase{"InnerBlank", "1 2", std::nullopt}, CountCase{"Word", "diez", std::nullopt},
        CountCase{"Empty", "", std::nullopt}, CountCase{"Blank", "  ", std::nullopt},
        CountCase{"LineFeed", "12\n", std::nullopt}),
    countCaseName);

TEST(CountConversions, AgreeOnEntriesOfDigitsAlone) {
    for (const char* entry : {"0", "5", "10", "40", "300", "32767"})
        EXPECT_EQ(CountFromDefaultEntry(entry), CountFromChosenEntry(entry)) << entry;
}

} // namespace
