#include "screen_tests.h"
#include "screens_fixture.h"

#include "marking/exam_record.h"
#include "marking/marking_batch.h"
#include "marking/support/scan_maker.h"
#include "marking/support/test_exam.h"
#include "screens/marking_screen.h"
#include "support/test_files.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <random>

namespace fs = std::filesystem;

// The marking screen over scans made by the test support's scan maker: the exam found in
// "Exámenes", the grades shown, a doubtful mark settled, the outputs written.
class MarkingScreenTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolderFixture> m_fixture;
    ExamRecord m_record;
    std::vector<PlannedSheet> m_plans;

    QString scanFolder() const {
        return QString::fromStdString((m_fixture->root() / "escaneos").string());
    }

    void makeScans(const PenHabits& habits) {
        TestExamShape shape;
        shape.answerCounts = {4, 3, 4, 5};
        m_record = MakeTestRecord(shape, 11);
        WriteFile(m_fixture->folder().examsFolder() / "prueba.quorvane.json",
                  WriteExamRecord(m_record));
        std::mt19937 random(3);
        ScanConditions conditions;
        conditions.dpi = 150;
        int n = 0;
        for (const char* version : {"A", "B"}) {
            const std::string number = "100" + std::to_string(++n);
            m_plans.push_back(PlanSheet(m_record, version, std::nullopt, number, habits, random));
            const auto scans = ScanPlannedSheet(m_record, m_plans.back(), conditions, random);
            WriteFile(m_fixture->root() / "escaneos" / (number + ".jpg"), scans.at(0));
        }
    }

    void markAndWait(MarkingScreen& screen) {
        QSignalSpy finished(&screen, &MarkingScreen::finished);
        QTest::mouseClick(Child<QPushButton>(&screen, QStringLiteral("markButton")),
                          Qt::LeftButton);
        QVERIFY(screen.isMarking() || finished.count() == 1);
        QVERIFY(finished.count() == 1 || finished.wait(60000));
        QVERIFY(!screen.isMarking());
    }

private slots:
    void init() {
        m_fixture = std::make_unique<ProgramFolderFixture>();
        m_plans.clear();
    }
    void cleanup() { m_fixture.reset(); }

    void marksTheScansAndShowsTheGradesOfThePlannedAnswers() {
        PenHabits habits;
        habits.blank = 0;
        habits.multiple = 0;
        habits.voided = 0;
        makeScans(habits);
        MarkingScreen screen(m_fixture->folder());
        screen.show();
        auto* exams = Child<QComboBox>(&screen, QStringLiteral("examBox"));
        QCOMPARE(exams->count(), 2);
        exams->setCurrentIndex(1);
        screen.addScans({scanFolder()});
        markAndWait(screen);
        const MarkingResult* result = screen.result();
        QVERIFY(result);
        QVERIFY2(result->error.empty(), result->error.c_str());
        auto* grades = Child<QTableWidget>(&screen, QStringLiteral("gradeTable"));
        QCOMPARE(grades->rowCount(), 2);
        for (std::size_t i = 0; i < result->sheets.size(); ++i) {
            const MarkedSheet& sheet = result->sheets[i];
            const auto plan =
                std::find_if(m_plans.begin(), m_plans.end(),
                             [&](const PlannedSheet& p) { return p.number == sheet.number; });
            QVERIFY(plan != m_plans.end());
            QCOMPARE(QString::fromStdString(sheet.answers), QString::fromStdString(plan->answers));
            QCOMPARE(grades->item(int(i), 1)->text(), QString::fromStdString(sheet.number));
            QCOMPARE(grades->item(int(i), 4)->text(), QString::number(sheet.score.right));
        }
        const QString csv = QString::fromStdString((m_fixture->root() / "notas.csv").string());
        QCOMPARE(screen.saveGradeList(csv), QString());
        QVERIFY(ReadFile(m_fixture->root() / "notas.csv").find("hoja;numero;nombre;version") !=
                std::string::npos);
        const QString review =
            QString::fromStdString((m_fixture->root() / "revision.pdf").string());
        QCOMPARE(screen.saveCorrectedSheets(review), QString());
        QVERIFY(ReadFile(m_fixture->root() / "revision.pdf").starts_with("%PDF"));
        // Never over a scan of the batch.
        const QString scan = scanFolder() + QStringLiteral("/1001.jpg");
        QVERIFY(!screen.saveGradeList(scan).isEmpty());
        QVERIFY(ReadFile(m_fixture->root() / "escaneos" / "1001.jpg").starts_with("\xFF\xD8"));
    }

    void settlesAnAnswerAndScoresTheSheetAgain() {
        PenHabits habits;
        habits.blank = 0;
        habits.multiple = 0;
        habits.voided = 0;
        makeScans(habits);
        MarkingScreen screen(m_fixture->folder());
        screen.addScans({scanFolder()});
        markAndWait(screen);
        QVERIFY(screen.result() && !screen.result()->sheets.empty());
        const MarkedSheet& sheet = screen.result()->sheets[0];
        const int before = sheet.score.right;
        const RecordVersion* version = sheet.record->version(sheet.version);
        QVERIFY(version);
        // The teacher rules the first question blank: one right answer fewer when it was right.
        const bool wasRight = version->questions[0].right == sheet.answers[0];
        QVERIFY(screen.settleAnswer(0, 1, ' '));
        const MarkedSheet& after = screen.result()->sheets[0];
        QCOMPARE(after.answers[0], ' ');
        QCOMPARE(after.score.right, before - (wasRight ? 1 : 0));
        auto* grades = Child<QTableWidget>(&screen, QStringLiteral("gradeTable"));
        QCOMPARE(grades->item(0, 4)->text(), QString::number(after.score.right));
        QVERIFY(!screen.settleAnswer(0, 99, 'a'));

        // The settled question is listed, and beside it its row cut out of the scan.
        auto* doubts = Child<QListWidget>(&screen, QStringLiteral("doubtList"));
        auto* picture = Child<QLabel>(&screen, QStringLiteral("rowPicture"));
        QVERIFY(doubts->currentItem());
        QCOMPARE(doubts->currentItem()->text(), QStringLiteral("Pregunta 1: decidida, en blanco"));
        QVERIFY(!picture->pixmap().isNull());
        QVERIFY(picture->pixmap().width() > 3 * picture->pixmap().height());
        QCOMPARE(picture->accessibleName(),
                 QStringLiteral("Recorte de la hoja escaneada: la fila de la pregunta 1"));
        // A scan gone since it was marked is said instead.
        for (const auto& entry : fs::directory_iterator(m_fixture->root() / "escaneos"))
            fs::remove(entry.path());
        grades->setCurrentCell(1, 0);
        grades->setCurrentCell(0, 0);
        QVERIFY(picture->pixmap().isNull());
        QVERIFY2(picture->text().startsWith(
                     QStringLiteral("Sin recorte de la hoja: no se puede volver a leer «")),
                 qPrintable(picture->text()));
    }

    void saysWhyNothingCouldBeMarked() {
        WriteFile(m_fixture->root() / "escaneos" / "nota.txt", "no es un escaneo\n");
        MarkingScreen screen(m_fixture->folder());
        screen.addScans({scanFolder()});
        markAndWait(screen);
        QVERIFY(screen.result());
        const QString summary = Child<QLabel>(&screen, QStringLiteral("summaryLabel"))->text();
        QVERIFY2(!summary.isEmpty(), qPrintable(summary));
        QVERIFY(!Child<QPushButton>(&screen, QStringLiteral("saveGradesButton"))->isEnabled() ||
                screen.result()->sheets.empty());
    }
};

int RunMarkingScreenTests(int argc, char** argv) {
    MarkingScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "marking_screen_test.moc"
