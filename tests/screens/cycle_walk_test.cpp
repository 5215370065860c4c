// A teacher's whole cycle on the screens, from the bank to the grades: a question written in
// the bank screen, a GIFT file imported into a new group, a test drawn with two versions and
// answer sheets, the document, the sheets filled in by the test support's scan maker as
// students would, and the grades of the Corregir screen, which must be what the students
// marked. With QUORVANE_SCREENSHOTS set, a picture of each window is saved there as the walk
// goes (tools/screenshots.sh runs it on a virtual X display with a window manager).
#include "screens_fixture.h"

#include "bank/question_bank.h"
#include "bank/random_source.h"
#include "bank/test_selection.h"
#include "marking/exam_record.h"
#include "marking/marking_batch.h"
#include "marking/support/scan_maker.h"
#include "marking/support/test_exam.h"
#include "screens/bank_screen.h"
#include "screens/group_selection_screen.h"
#include "screens/import_screen.h"
#include "screens/marking_screen.h"
#include "screens/program_screens.h"
#include "screens/start_screen.h"
#include "screens/test_screen.h"
#include "support/scoped_environment.h"
#include "support/test_files.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

QStringList itemTexts(const QListWidget* list) {
    QStringList all;
    for (int r = 0; r < list->count(); ++r)
        all << list->item(r)->text();
    return all;
}

template <typename Control> Control* need(const QWidget* window, const char* name) {
    Control* control = window ? Child<Control>(window, QString::fromLatin1(name)) : nullptr;
    if (!control)
        qFatal("no control %s", name);
    return control;
}

// A picture of the window as the window system shows it, when asked for.
void picture(QWidget* window, const char* name) {
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(400);
    QDir().mkpath(folder);
    const QPixmap shown = window->screen()->grabWindow(window->winId());
    if (shown.isNull() ||
        !shown.save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))))
        qWarning("no picture of %s", name);
}

} // namespace

class CycleWalkTest final : public QObject {
    Q_OBJECT

private slots:
    void fromTheBankToTheGrades() {
        ProgramFolderFixture fixture;
        ScopedEnvironment trash("XDG_DATA_HOME", (fixture.root() / "datos").string());
        TestSelection selection;
        RecordedServices recorded;
        ProgramScreens screens(fixture.folder(), selection, recorded.services());
        screens.start();

        StartScreen* start = screens.startScreen();
        QVERIFY(start && QTest::qWaitForWindowExposed(start));
        QTest::mouseClick(need<QPushButton>(start, "continueButton"), Qt::LeftButton);
        GroupSelectionScreen* choose = screens.groupSelectionScreen();
        QVERIFY(choose && QTest::qWaitForWindowExposed(choose));
        auto* groups = need<QListWidget>(choose, "groupList");

        // 1. A new question written in the bank screen, its right answer the second one.
        QTest::mouseClick(need<QPushButton>(choose, "bankButton"), Qt::LeftButton);
        BankScreen* bank = screens.bankScreen();
        QVERIFY(bank && QTest::qWaitForWindowExposed(bank));
        need<QListWidget>(bank, "groupList")->setCurrentRow(0); // Alfa
        QTest::mouseClick(need<QPushButton>(bank, "newQuestionButton"), Qt::LeftButton);
        auto* questionField = need<QLineEdit>(bank, "questionField");
        questionField->setFocus();
        questionField->insert(QStringLiteral("¿En qué año llegó Colón a América?"));
        auto* answers = need<QTableWidget>(bank, "answerTable");
        answers->item(0, 2)->setText(QStringLiteral("1490"));
        answers->item(1, 2)->setText(QStringLiteral("1492"));
        QTest::mouseClick(need<QPushButton>(bank, "addAnswerButton"), Qt::LeftButton);
        answers->item(2, 2)->setText(QStringLiteral("1500"));
        answers->item(1, 0)->setCheckState(Qt::Checked);
        picture(bank, "cycle-1-bank");
        QTest::mouseClick(need<QPushButton>(bank, "saveButton"), Qt::LeftButton);
        QVERIFY(!bank->hasUnsavedChanges());
        const QuestionFileContent written =
            ReadQuestionFile(fixture.root() / "Preguntas" / "Alfa" / "001.txt");
        QCOMPARE(QString::fromStdString(written.questionText),
                 QStringLiteral("¿En qué año llegó Colón a América?"));
        QCOMPARE(written.answerLines.size(), std::size_t(3));
        QCOMPARE(QString::fromStdString(written.answerLines[1]), QStringLiteral("*1492"));
        QVERIFY(itemTexts(groups).contains(QStringLiteral("Alfa (6)")));
        bank->close();

        // 2. A GIFT file imported into a new group; the question that is not multiple choice
        // is skipped with its line.
        const fs::path source = fixture.root() / "tema.gift";
        WriteFile(source, "::G1:: ¿Capital de Francia? {=París ~Lyon ~Marsella}\n\n"
                          "::G2:: ¿Capital de Italia? {~Milán =Roma ~Turín ~Nápoles}\n\n"
                          "::G3:: ¿Capital de Portugal? {~Oporto ~Braga =Lisboa}\n\n"
                          "::G4:: ¿Cuánto es 2+2? {#4}\n");
        choose->activateWindow();
        QTest::mouseClick(need<QPushButton>(choose, "importButton"), Qt::LeftButton);
        QWidget* import = screens.importScreen();
        QVERIFY(import && QTest::qWaitForWindowExposed(import));
        need<QLineEdit>(import, "sourceField")->setText(QString::fromStdString(source.string()));
        need<QComboBox>(import, "groupBox")->setCurrentText(QStringLiteral("Capitales"));
        {
            QSignalSpy imported(import, SIGNAL(finished()));
            QTest::mouseClick(need<QPushButton>(import, "importButton"), Qt::LeftButton);
            QVERIFY(imported.count() == 1 || imported.wait(60000));
        }
        const QString report = need<QPlainTextEdit>(import, "importReport")->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("3 preguntas importadas en el grupo «Capitales», 1 "
                                                 "omitida")),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Omitida, línea 7 («G4»)")), qPrintable(report));
        picture(import, "cycle-2-import");
        QVERIFY2(itemTexts(groups).contains(QStringLiteral("Capitales (3)")),
                 qPrintable(itemTexts(groups).join(QLatin1Char(','))));
        import->close();

        // 3. The test of two groups: Alfa with its six questions, then the three imported ones,
        // each added with its count; ACEPTAR.
        choose->activateWindow();
        auto* counts = need<QComboBox>(choose, "countBox");
        for (const auto& [group, count] :
             {std::pair{"Alfa (6)", "6"}, std::pair{"Capitales (3)", "3"}}) {
            groups->setCurrentRow(int(itemTexts(groups).indexOf(QString::fromUtf8(group))));
            counts->lineEdit()->setFocus();
            counts->lineEdit()->selectAll();
            QTest::keyClicks(counts->lineEdit(), QString::fromLatin1(count));
            QTest::mouseClick(need<QPushButton>(choose, "addPartButton"), Qt::LeftButton);
        }
        QCOMPARE(itemTexts(need<QListWidget>(choose, "partList")),
                 (QStringList{"Alfa: 6 preguntas", "Capitales: 3 preguntas"}));
        picture(choose, "cycle-3-selection");
        QTest::mouseClick(need<QPushButton>(choose, "acceptButton"), Qt::LeftButton);
        QCOMPARE(selection.Parts.size(), std::size_t(2));

        // 4. Two versions with answer sheets; Inicio; the document.
        TestScreen* test = screens.testScreen();
        QVERIFY(test && QTest::qWaitForWindowExposed(test));
        need<QComboBox>(test, "versionsList")->setCurrentIndex(1);
        need<QCheckBox>(test, "answerKeyCheck")->setChecked(true);
        need<QCheckBox>(test, "answerSheetsCheck")->setChecked(true);
        QTest::mouseClick(need<QPushButton>(test, "buildButton"), Qt::LeftButton);
        picture(test, "cycle-4-test");
        {
            MessageBoxAnswer where(QMessageBox::Ok);
            QTest::mouseClick(need<QPushButton>(test, "documentButton"), Qt::LeftButton);
            QVERIFY(where.seen);
            QVERIFY2(where.text.contains(QStringLiteral("Hojas de respuestas"),
                                         Qt::CaseInsensitive),
                     qPrintable(where.text));
        }
        QCOMPARE(recorded.documentsStarted, 1);
        const std::vector<std::string>& lines = recorded.operations.lines();
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("Versión B") != std::string::npos;
        }));

        // 5. The exam's record in Exámenes, and the sheets filled in by two students.
        std::vector<fs::path> records;
        for (const auto& entry : fs::directory_iterator(fixture.folder().examsFolder()))
            records.push_back(entry.path());
        QCOMPARE(records.size(), std::size_t(1));
        const ExamRecordReading reading = ReadExamRecordFile(records.front());
        QVERIFY2(reading.record, reading.error.c_str());
        const ExamRecord& record = *reading.record;
        QCOMPARE(record.versions.size(), std::size_t(2));
        // Each version asks the nine questions, the parts' in their order.
        for (const RecordVersion& version : record.versions) {
            QCOMPARE(version.questions.size(), std::size_t(9));
            for (std::size_t q = 0; q < version.questions.size(); ++q)
                QVERIFY2(version.questions[q].file.starts_with(q < 6 ? "Alfa/" : "Capitales/"),
                         version.questions[q].file.c_str());
        }
        PenHabits habits;
        habits.blank = 0;
        habits.multiple = 0;
        habits.voided = 0;
        std::mt19937 random(5);
        ScanConditions conditions;
        conditions.dpi = 150;
        std::vector<PlannedSheet> plans;
        const fs::path scans = fixture.root() / "escaneos";
        for (const char* version : {"A", "B"}) {
            const std::string number = std::string("2000000") + (version[0] == 'A' ? "1" : "2");
            plans.push_back(PlanSheet(record, version, std::nullopt, number, habits, random));
            const std::vector<std::string> pages =
                ScanPlannedSheet(record, plans.back(), conditions, random);
            for (std::size_t p = 0; p < pages.size(); ++p)
                WriteFile(scans / (number + "-" + std::to_string(p + 1) + ".jpg"), pages[p]);
        }

        // 6. Corregir: the exam is found by its code, the scans read, the grades shown.
        choose->activateWindow();
        QTest::mouseClick(need<QPushButton>(choose, "markingButton"), Qt::LeftButton);
        auto* marking = qobject_cast<MarkingScreen*>(screens.markingScreen());
        QVERIFY(marking && QTest::qWaitForWindowExposed(marking));
        marking->addScans({QString::fromStdString(scans.string())});
        QSignalSpy finished(marking, &MarkingScreen::finished);
        QTest::mouseClick(need<QPushButton>(marking, "markButton"), Qt::LeftButton);
        QVERIFY(finished.count() == 1 || finished.wait(120000));
        const MarkingResult* result = marking->result();
        QVERIFY(result);
        QVERIFY2(result->error.empty(), result->error.c_str());
        QCOMPARE(result->sheets.size(), plans.size());
        auto* grades = need<QTableWidget>(marking, "gradeTable");
        QCOMPARE(grades->rowCount(), int(plans.size()));
        for (std::size_t i = 0; i < result->sheets.size(); ++i) {
            const MarkedSheet& sheet = result->sheets[i];
            const auto plan = std::find_if(plans.begin(), plans.end(), [&](const PlannedSheet& p) {
                return p.number == sheet.number;
            });
            QVERIFY2(plan != plans.end(), sheet.number.c_str());
            QCOMPARE(sheet.version, plan->version);
            QCOMPARE(QString::fromStdString(sheet.answers), QString::fromStdString(plan->answers));
            QCOMPARE(grades->item(int(i), 4)->text(), QString::number(sheet.score.right));
        }
        picture(marking, "cycle-5-grades");
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CycleWalkTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "cycle_walk_test.moc"
