// A batch of scans put together into sheets: what is listed for the teacher, what is counted
// once, the class list, the inputs of every kind, and the teacher's decisions.

#include "marking/grade_list.h"
#include "marking/marking_batch.h"
#include "marking/support/scan_maker.h"
#include "marking/support/test_exam.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

class MarkingBatch : public testing::Test {
protected:
    void SetUp() override {
        shape.answerCounts = {4, 3, 4, 5, 4, 2};
        habits.blank = 0;
        habits.multiple = 0;
        habits.voided = 0;
    }

    /// A sheet of `version` for `number`, planned and scanned clean at 150 dpi.
    std::vector<std::string> scan(const std::string& version, const std::string& number,
                                  std::optional<std::string> student = std::nullopt) {
        plans.push_back(PlanSheet(record, version, student, number, habits, random));
        return ScanPlannedSheet(record, plans.back(), conditions, random);
    }

    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path path = scratch.path() / "escaneos" / name;
        WriteFile(path, bytes);
        return path;
    }

    MarkingResult mark(std::vector<fs::path> scans = {}) {
        request.scans = scans.empty() ? std::vector<fs::path>{scratch.path() / "escaneos"} : scans;
        const fs::path path = scratch.path() / "examen.quorvane.json";
        WriteFile(path, WriteExamRecord(record));
        request.record = path;
        request.threads = 2;
        return MarkScans(request);
    }

    static bool listed(const MarkingResult& result, const std::string& part) {
        return std::any_of(result.notes.begin(), result.notes.end(), [&](const MarkingNote& n) {
            return (n.scan + ": " + n.message).find(part) != std::string::npos;
        });
    }

    static std::string listing(const MarkingResult& result) {
        std::string all;
        for (const MarkingNote& n : result.notes)
            all += n.scan + ": " + n.message + "\n";
        return all;
    }

    ScratchFolder scratch;
    TestExamShape shape;
    ExamRecord record;
    PenHabits habits;
    ScanConditions conditions;
    std::mt19937 random{5};
    std::vector<PlannedSheet> plans;
    MarkingRequest request;
};

TEST_F(MarkingBatch, ReadsEveryKindOfInputToTheSameGrades) {
    conditions.dpi = 150;
    record = MakeTestRecord(shape, 3);
    const std::vector<std::string> a = scan("A", "1001");
    const std::vector<std::string> b = scan("B", "1002");
    const std::vector<std::string> c = scan("A", "1003");
    write("uno.jpg", a[0]);
    ASSERT_TRUE(WriteScanPdf(scratch.path() / "escaneos" / "lote.pdf", {b[0], c[0]}, record.paper));
    // The third sheet again, as a TIFF and a PNG of the same page in a folder of its own.
    const cv::Mat page =
        cv::imdecode(cv::Mat(1, int(c[0].size()), CV_8U, (void*)c[0].data()), cv::IMREAD_GRAYSCALE);
    cv::imwrite((scratch.path() / "otra.tiff").string(), page);
    const MarkingResult result = mark({scratch.path() / "escaneos"});
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.pages.size(), 3u) << listing(result);
    ASSERT_EQ(result.sheets.size(), 3u) << listing(result);
    // The folder's files in name order: the PDF's two pages, then the JPEG.
    const std::size_t planOf[3] = {1, 2, 0};
    const char* labels[3] = {"lote.pdf:1", "lote.pdf:2", "uno.jpg"};
    for (std::size_t s = 0; s < 3; ++s) {
        EXPECT_EQ(result.sheets[s].sheet, labels[s]);
        EXPECT_EQ(result.sheets[s].number, plans[planOf[s]].number);
        EXPECT_EQ(result.sheets[s].answers, plans[planOf[s]].answers);
    }
    EXPECT_FALSE(result.needsTeacher()) << listing(result);

    MarkingRequest again = request;
    again.scans = {scratch.path() / "otra.tiff"};
    const MarkingResult tiff = MarkScans(again);
    ASSERT_EQ(tiff.sheets.size(), 1u) << listing(tiff);
    EXPECT_EQ(tiff.sheets[0].answers, plans[2].answers);
}

TEST_F(MarkingBatch, ListsPagesThatCannotBeReadAndGoesOn) {
    conditions.dpi = 150;
    record = MakeTestRecord(shape, 4);
    write("bien.jpg", scan("A", "2001")[0]);
    // A white page, a page of an exam without a record here, a file that is no scan.
    cv::Mat white(1754, 1240, CV_8UC1, cv::Scalar(250));
    std::vector<unsigned char> png;
    cv::imencode(".png", white, png);
    write("blanca.png", std::string(png.begin(), png.end()));
    const ExamRecord saved = record;
    record = MakeTestRecord(shape, 99);
    write("otro.jpg", scan("A", "2002")[0]);
    record = saved;
    const fs::path notes = write("notas.txt", "no es un escaneo\n");
    // A photo of the desk: ink, but no sheet in it.
    cv::Mat desk(900, 1200, CV_8UC1, cv::Scalar(200));
    cv::putText(desk, "apuntes", {100, 400}, cv::FONT_HERSHEY_SIMPLEX, 5, cv::Scalar(20), 12);
    std::vector<unsigned char> jpg;
    cv::imencode(".jpg", desk, jpg);
    write("mesa.jpg", std::string(jpg.begin(), jpg.end()));

    const MarkingResult result = mark({scratch.path() / "escaneos", notes});
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.sheets.size(), 1u) << listing(result);
    EXPECT_EQ(result.sheets[0].answers, plans[0].answers);
    EXPECT_TRUE(listed(result, "blanca.png: página en blanco")) << listing(result);
    EXPECT_TRUE(listed(result, "otro.jpg: hoja de otro examen")) << listing(result);
    EXPECT_TRUE(listed(result, "notas.txt: no es un PDF, JPEG, PNG ni TIFF")) << listing(result);
    EXPECT_TRUE(listed(result, "mesa.jpg: no se lee el código QR")) << listing(result);
    EXPECT_TRUE(result.needsTeacher());
}

TEST_F(MarkingBatch, CountsAPageScannedTwiceOnceAndFlagsANumberOnTwoSheets) {
    conditions.dpi = 150;
    record = MakeTestRecord(shape, 5);
    const std::string first = scan("A", "3001")[0];
    write("a1.jpg", first);
    write("a2.jpg", first); // the same page through the scanner twice
    write("b.jpg", scan("B", "3002")[0]);
    habits.strokes = {{PenStroke::Full, 1}};
    write("c.jpg", scan("A", "3002")[0]); // another student who wrote the same number
    const MarkingResult result = mark();
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.sheets.size(), 3u) << listing(result);
    EXPECT_TRUE(listed(result, "a2.jpg: hoja escaneada dos veces (la misma que a1.jpg)"))
        << listing(result);
    EXPECT_FALSE(result.sheets[0].needsReview());
    EXPECT_TRUE(listed(result, "el número 3002 está en dos hojas: b.jpg y c.jpg"))
        << listing(result);
    EXPECT_TRUE(result.sheets[1].needsReview());
    EXPECT_TRUE(result.sheets[2].needsReview());
}

TEST_F(MarkingBatch, PutsTwoPageSheetsTogetherAndListsAMissingOrLonePage) {
    conditions.dpi = 150;
    shape.answerCounts.assign(140, 4);
    record = MakeTestRecord(shape, 6);
    const std::vector<std::string> whole = scan("A", "4001");
    ASSERT_EQ(whole.size(), 2u) << "the sheet should take two pages";
    const std::vector<std::string> half = scan("A", "4002");
    write("1-a.jpg", whole[0]);
    write("2-a.jpg", whole[1]);
    write("3-b.jpg", half[0]); // its second page is missing
    const std::vector<std::string> lone = scan("B", "4003");
    write("4-c.jpg", lone[1]); // a second page alone
    const MarkingResult result = mark();
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.sheets.size(), 2u) << listing(result);
    EXPECT_EQ(result.sheets[0].answers, plans[0].answers);
    EXPECT_FALSE(result.sheets[0].needsReview());
    EXPECT_TRUE(listed(result, "3-b.jpg: falta la página 2 de la hoja")) << listing(result);
    EXPECT_TRUE(result.sheets[1].needsReview());
    EXPECT_EQ(result.sheets[1].answers.substr(0, 10), plans[1].answers.substr(0, 10));
    EXPECT_TRUE(
        listed(result, "4-c.jpg: la página 2 de una hoja de la versión B sin su primera página"))
        << listing(result);
}

TEST_F(MarkingBatch, NamesStudentsFromTheClassListAndListsThoseWithoutASheet) {
    conditions.dpi = 150;
    record = MakeTestRecord(shape, 7);
    write("a.jpg", scan("A", "5001")[0]);
    write("b.jpg", scan("B", "5999")[0]);
    WriteFile(scratch.path() / "clase.csv", "Número;Apellidos y nombre\r\n5001;Núñez Ruiz, Ana\r\n"
                                            "5002;Gil Sáez, Luis\r\n");
    request.classList = scratch.path() / "clase.csv";
    const MarkingResult result = mark();
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.sheets.size(), 3u) << listing(result);
    EXPECT_EQ(result.sheets[0].name, "Núñez Ruiz, Ana");
    EXPECT_FALSE(result.sheets[0].needsReview());
    EXPECT_TRUE(listed(result, "b.jpg: el número 5999 no está en la lista de la clase"))
        << listing(result);
    EXPECT_TRUE(result.sheets[2].absent);
    EXPECT_EQ(result.sheets[2].number, "5002");
    EXPECT_NE(GradeListCsv(result).find("no presentado;5002;Gil Sáez, Luis;"), std::string::npos);
}

TEST_F(MarkingBatch, ReadsPersonalSheetsInAnyOrderByTheStudentInTheirCode) {
    conditions.dpi = 150;
    shape.answerCounts.assign(140, 3);
    shape.students = {{"71", "Ana"}, {"72", "Luis"}};
    record = MakeTestRecord(shape, 8);
    const std::vector<std::string> ana = scan("A", "", std::string("71"));
    const std::vector<std::string> luis = scan("B", "", std::string("72"));
    ASSERT_EQ(ana.size(), 2u);
    write("1.jpg", luis[1]);
    write("2.jpg", ana[1]);
    write("3.jpg", ana[0]);
    write("4.jpg", luis[0]);
    const MarkingResult result = mark();
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.sheets.size(), 2u) << listing(result);
    for (const MarkedSheet& sheet : result.sheets) {
        const PlannedSheet& plan = sheet.number == "71" ? plans[0] : plans[1];
        EXPECT_EQ(sheet.answers, plan.answers) << sheet.number;
        EXPECT_EQ(sheet.name, sheet.number == "71" ? "Ana" : "Luis");
    }
    EXPECT_FALSE(result.needsTeacher()) << listing(result);
}

TEST_F(MarkingBatch, TeachersDecisionsInTheGradeListAreKeptByTheNextRun) {
    conditions.dpi = 150;
    record = MakeTestRecord(shape, 9);
    write("a.jpg", scan("A", "6001")[0]);
    const MarkingResult first = mark();
    ASSERT_EQ(first.sheets.size(), 1u) << listing(first);
    std::string csv = GradeListCsv(first);
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBFhoja;numero;nombre;version;aciertos;fallos;blanco;dudosas;"
                        "puntos;nota;1;2;3;4;5;6\r\n",
                        0),
              0u);
    // The teacher says question 2 was left blank and question 1 is the right letter.
    const char right = *record.versions[0].questions[0].right;
    const std::string line = "a.jpg;6001;;A;";
    const std::size_t at = csv.find(line);
    ASSERT_NE(at, std::string::npos) << csv;
    std::vector<std::string> fields;
    std::string row = csv.substr(at, csv.find("\r\n", at) - at);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= row.size(); ++i)
        if (i == row.size() || row[i] == ';') {
            fields.push_back(row.substr(start, i - start));
            start = i + 1;
        }
    fields[10] = std::string(1, char(right - 'a' + 'A')); // upper case, as a teacher may type
    fields[11] = "";
    std::string edited;
    for (std::size_t i = 0; i < fields.size(); ++i)
        edited += (i ? ";" : "") + fields[i];
    csv.replace(at, row.size(), edited);
    WriteFile(scratch.path() / "notas.csv", csv);

    request.decisions = scratch.path() / "notas.csv";
    const MarkingResult decided = mark();
    ASSERT_EQ(decided.error, "");
    ASSERT_EQ(decided.sheets.size(), 1u);
    EXPECT_EQ(decided.sheets[0].answers[0], right);
    EXPECT_EQ(decided.sheets[0].answers[1], ' ');
    EXPECT_EQ(decided.sheets[0].answers.substr(2), plans[0].answers.substr(2));
    const MarkingResult again = mark();
    EXPECT_EQ(GradeListCsv(again), GradeListCsv(decided));
}

TEST_F(MarkingBatch, RefusesARecordOrClassListThatCannotBeRead) {
    record = MakeTestRecord(shape, 10);
    write("a.jpg", "\xFF\xD8\xFF");
    WriteFile(scratch.path() / "mala.json", "{\"formato\": 1}");
    MarkingRequest bad;
    bad.scans = {scratch.path() / "escaneos"};
    bad.record = scratch.path() / "mala.json";
    EXPECT_NE(MarkScans(bad).error.find("no se puede leer el registro del examen"),
              std::string::npos);
    const MarkingResult noPages = mark({scratch.path() / "nada"});
    EXPECT_EQ(noPages.error, "no hay ninguna página que leer");
    WriteFile(scratch.path() / "clase.csv", "sin número\r\n");
    request.classList = scratch.path() / "clase.csv";
    EXPECT_NE(mark().error.find("no se puede leer la lista de la clase"), std::string::npos);
}

TEST_F(MarkingBatch, StopsWhenTheProgressSaysSo) {
    conditions.dpi = 150;
    record = MakeTestRecord(shape, 11);
    for (int i = 0; i < 6; ++i)
        write("p" + std::to_string(i) + ".jpg", scan("A", std::to_string(7000 + i))[0]);
    const fs::path path = scratch.path() / "examen.quorvane.json";
    WriteFile(path, WriteExamRecord(record));
    request.record = path;
    request.scans = {scratch.path() / "escaneos"};
    request.threads = 1;
    std::vector<std::size_t> seen;
    const MarkingResult result = MarkScans(request, [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 6u);
        seen.push_back(done);
        return done < 2;
    });
    EXPECT_TRUE(result.cancelled);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0u);
    EXPECT_LT(seen.back(), 6u);
}

} // namespace
