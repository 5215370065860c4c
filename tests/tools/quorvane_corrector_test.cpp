// Runs the built quorvane-corrector on scans made by the scan maker: what it writes, what it
// lists and its exit status.

#include "marking/exam_record.h"
#include "marking/support/scan_maker.h"
#include "marking/support/test_exam.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

const fs::path Corrector = QUORVANE_CORRECTOR_PATH;

class Corrector_ : public testing::Test {
protected:
    void SetUp() override {
        TestExamShape shape;
        shape.answerCounts = {4, 3, 4, 5};
        record = MakeTestRecord(shape, 21);
        WriteFile(scratch.path() / "examen.quorvane.json", WriteExamRecord(record));
        PenHabits habits;
        habits.blank = habits.multiple = habits.voided = 0;
        ScanConditions conditions;
        conditions.dpi = 150;
        std::mt19937 random(3);
        for (int s = 0; s < 2; ++s) {
            plans.push_back(
                PlanSheet(record, "A", std::nullopt, std::to_string(8000 + s), habits, random));
            WriteFile(scratch.path() / "escaneos" / ("h" + std::to_string(s) + ".jpg"),
                      ScanPlannedSheet(record, plans.back(), conditions, random)[0]);
        }
    }

    FinishedProgram run(std::vector<std::string> arguments) {
        return RunProgram(Corrector, arguments, scratch.path());
    }

    std::string path(const std::string& name) const { return (scratch.path() / name).string(); }

    ScratchFolder scratch;
    ExamRecord record;
    std::vector<PlannedSheet> plans;
};

TEST_F(Corrector_, WritesTheGradesAndEndsWithZeroWhenNothingWaits) {
    const FinishedProgram done =
        run({path("escaneos"), "--examen", path("examen.quorvane.json"), "--salida",
             path("notas.csv"), "--revision", path("revision.pdf")});
    EXPECT_EQ(done.status, 0) << done.err << done.out;
    EXPECT_NE(done.out.find("2 páginas, 0 sin leer; 2 hojas, 0 para revisar"), std::string::npos)
        << done.out;
    const std::string csv = ReadFile(scratch.path() / "notas.csv");
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFhoja;numero;", 0), 0u);
    std::string row = "h0.jpg;8000;;A;";
    EXPECT_NE(csv.find(row), std::string::npos) << csv;
    std::string answers;
    for (char a : plans[0].answers)
        answers += std::string(";") + a;
    EXPECT_NE(csv.find(answers + "\r\n"), std::string::npos) << csv;
    EXPECT_EQ(ReadFile(scratch.path() / "revision.pdf").rfind("%PDF-", 0), 0u);

    // The review left among the scans is not read as one the next time.
    fs::copy_file(scratch.path() / "revision.pdf", scratch.path() / "escaneos" / "revision.pdf");
    const FinishedProgram book = run({path("escaneos"), "--examen", path("examen.quorvane.json"),
                                      "--salida", path("notas.xlsx")});
    EXPECT_EQ(book.status, 0) << book.err << book.out;
    EXPECT_NE(book.out.find("2 páginas, 0 sin leer; 2 hojas"), std::string::npos) << book.out;
    EXPECT_EQ(ReadFile(scratch.path() / "notas.xlsx").rfind("PK\x03\x04", 0), 0u);
}

TEST_F(Corrector_, FindsTheRecordByTheCodeInTheProgramFolder) {
    WriteFile(scratch.path() / "carpeta" / "Exámenes" / "examen.quorvane.json",
              WriteExamRecord(record));
    const FinishedProgram done =
        run({path("escaneos"), "--carpeta", path("carpeta"), "--salida", path("notas.csv")});
    EXPECT_EQ(done.status, 0) << done.err << done.out;
    EXPECT_NE(ReadFile(scratch.path() / "notas.csv").find("h1.jpg;8001;"), std::string::npos);
}

TEST_F(Corrector_, EndsWithOneAndListsWhatWaitsForTheTeacher) {
    cv::Mat white(1754, 1240, CV_8UC1, cv::Scalar(250));
    cv::imwrite(path("escaneos/vacia.png"), white);
    const FinishedProgram done = run({path("escaneos"), "--examen", path("examen.quorvane.json"),
                                      "--salida", path("notas.csv")});
    EXPECT_EQ(done.status, 1) << done.err;
    EXPECT_NE(done.out.find("vacia.png: página en blanco\n"), std::string::npos) << done.out;
    EXPECT_TRUE(fs::exists(scratch.path() / "notas.csv"));
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments; ///< "@" stands for the scratch folder
    const char* message;
};

void PrintTo(const RefusalCase& row, std::ostream* out) {
    *out << row.name;
}

class CorrectorRefuses : public Corrector_, public testing::WithParamInterface<RefusalCase> {};

TEST_P(CorrectorRefuses, WithTwoAndWritesNothing) {
    std::vector<std::string> arguments;
    for (std::string argument : GetParam().arguments) {
        if (const std::size_t at = argument.find('@'); at != std::string::npos)
            argument.replace(at, 1, scratch.path().string());
        arguments.push_back(argument);
    }
    const std::string before = ReadFile(scratch.path() / "escaneos" / "h0.jpg");
    const FinishedProgram done = run(arguments);
    EXPECT_EQ(done.status, 2);
    EXPECT_NE(done.err.find(GetParam().message), std::string::npos) << done.err;
    EXPECT_EQ(ReadFile(scratch.path() / "escaneos" / "h0.jpg"), before);
    EXPECT_FALSE(fs::exists(scratch.path() / "notas.csv"));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CorrectorRefuses,
    testing::Values(
        RefusalCase{"NoScans", {"--salida", "@/notas.csv"}, "faltan los escaneos"},
        RefusalCase{"NoOutput", {"@/escaneos"}, "falta --salida"},
        RefusalCase{"OutputOfAnotherKind",
                    {"@/escaneos", "--salida", "@/notas.ods"},
                    "--salida ha de terminar en .xlsx o en .csv"},
        RefusalCase{"OutputOverAScan",
                    {"@/escaneos/h0.jpg", "--salida", "@/escaneos/h0.jpg"},
                    "--salida ha de terminar"},
        RefusalCase{"ReviewOverAScan",
                    {"@/escaneos", "--salida", "@/notas.csv", "--revision", "@/escaneos/h0.jpg"},
                    "--revision ha de terminar en .pdf"},
        RefusalCase{"CsvOverTheRecord",
                    {"@/escaneos", "--examen", "@/examen.quorvane.json", "--salida",
                     "@/examen.quorvane.json"},
                    "--salida ha de terminar"},
        RefusalCase{"BadPenalty",
                    {"@/escaneos", "--salida", "@/notas.csv", "--descuento", "x"},
                    "--descuento necesita"},
        RefusalCase{"BadMultiple",
                    {"@/escaneos", "--salida", "@/notas.csv", "--multiple", "no"},
                    "--multiple necesita blanco o error"},
        RefusalCase{
            "UnknownOption", {"@/escaneos", "--salida", "@/notas.csv", "--rapido"}, "--rapido"},
        RefusalCase{"MissingRecord",
                    {"@/escaneos", "--examen", "@/nada.json", "--salida", "@/notas.csv"},
                    "no se puede leer el registro del examen"},
        RefusalCase{
            "NoPages", {"@/vacio", "--salida", "@/notas.csv"}, "no hay ninguna página que leer"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(Corrector_, RefusesAnOutputThatIsAScanItReads) {
    // A scan named .csv is still a scan: the grade list is never written over it.
    fs::copy_file(scratch.path() / "escaneos" / "h0.jpg", scratch.path() / "foto.csv");
    const std::string before = ReadFile(scratch.path() / "foto.csv");
    const FinishedProgram done = run(
        {path("foto.csv"), "--examen", path("examen.quorvane.json"), "--salida", path("foto.csv")});
    EXPECT_EQ(done.status, 2);
    EXPECT_NE(done.err.find("es uno de los ficheros que se leen"), std::string::npos) << done.err;
    EXPECT_EQ(ReadFile(scratch.path() / "foto.csv"), before);
}

TEST(CorrectorHelp, DescribesItselfInSpanish) {
    ScratchFolder scratch;
    const FinishedProgram help = RunProgram(Corrector, {"--help"}, scratch.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Uso: quorvane-corrector ESCANEO...", 0), 0u);
    const FinishedProgram version = RunProgram(Corrector, {"--version"}, scratch.path());
    EXPECT_EQ(version.out, "quorvane-corrector 1.00\n");
}

} // namespace
