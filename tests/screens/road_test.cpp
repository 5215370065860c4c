#include "screen_tests.h"
#include "screens_fixture.h"

#include "bank/test_selection.h"
#include "screens/group_selection_screen.h"
#include "screens/program_screens.h"
#include "screens/start_screen.h"
#include "screens/test_screen.h"

#include "screens/question_text_box.h"
#include "screens/question_view.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>

// One run from the start screen to the document, through the real windows.
class RoadTest final : public QObject {
    Q_OBJECT

private slots:
    void fromContinuarToTheWordButton() {
        ProgramFolderFixture fixture;
        RecordedServices recorded;
        TestSelection selection;
        ProgramScreens screens(fixture.folder(), selection, recorded.services());

        screens.start();
        QPointer<StartScreen> start = screens.startScreen();
        QVERIFY(start && start->isVisible());
        QVERIFY(!screens.groupSelectionScreen());
        QVERIFY(QTest::qWaitForWindowActive(start));

        QTest::keyClick(start->focusWidget(), Qt::Key_Return);
        GroupSelectionScreen* selectionScreen = screens.groupSelectionScreen();
        QVERIFY(selectionScreen && selectionScreen->isVisible());
        // The start screen is gone for the rest of the run.
        QTRY_VERIFY(!start);
        QVERIFY(!screens.startScreen());
        QCOMPARE(recorded.cues, (std::vector<std::string>{"CONTINUAR.WAV", "LIST.WAV"}));
        QCOMPARE(selection.SelectedGroup, std::string("Alfa"));
        QCOMPARE(selection.QuestionCount, std::int16_t(3));
        QCOMPARE(recorded.endCalls, 0);

        QTest::mouseClick(Child<QPushButton>(selectionScreen, QStringLiteral("acceptButton")),
                          Qt::LeftButton);
        TestScreen* test = screens.testScreen();
        QVERIFY(test && test->isVisible());
        QVERIFY(selectionScreen->isVisible());
        QCOMPARE(recorded.cues.back(), std::string("CONTINUAR.WAV"));
        // In front, with the focus on "Inicio", the first step there.
        QVERIFY(QTest::qWaitForWindowActive(test));
        QCOMPARE(QApplication::focusWidget(), Child<QWidget>(test, QStringLiteral("buildButton")));

        QTest::mouseClick(Child<QPushButton>(test, QStringLiteral("buildButton")), Qt::LeftButton);
        auto* question = Child<QuestionTextBox>(test, QStringLiteral("questionBox_3"));
        QVERIFY(question && question->isVisible());
        question->setText(QStringLiteral("Cambiada"));

        // "ACEPTAR" again brings the same screen to the front without loading it again.
        const std::size_t centredBefore = recorded.centred.size();
        QTest::mouseClick(Child<QPushButton>(selectionScreen, QStringLiteral("acceptButton")),
                          Qt::LeftButton);
        QCOMPARE(screens.testScreen(), test);
        QCOMPARE(recorded.centred.size(), centredBefore);
        QCOMPARE(question->text(), QStringLiteral("Cambiada"));

        QTest::mouseClick(Child<QPushButton>(test, QStringLiteral("documentButton")),
                          Qt::LeftButton);
        const std::vector<std::string>& lines = recorded.operations.lines();
        QCOMPARE(recorded.documentsStarted, 1);
        QVERIFY(!lines.empty());
        QCOMPARE(lines.front(), std::string("CreateApplication()"));
        QCOMPARE(lines.back(), std::string("ReleaseApplication()"));
        QVERIFY(std::find(lines.begin(), lines.end(), "TypeText(\"3.\\tCambiada\\r\")") !=
                lines.end());
        QCOMPARE(std::count_if(
                     lines.begin(), lines.end(),
                     [](const std::string& line) { return line.rfind("TypeText(\"a)", 0) == 0; }),
                 3L);

        // Closing the selection screen ends the run after its question, the test screen being
        // open.
        MessageBoxAnswer yes(QMessageBox::Yes);
        selectionScreen->close();
        QVERIFY(yes.seen);
        QCOMPARE(recorded.endCalls, 1);
    }

    void theTestScreenFollowsTheGroupAndCountOfTheLastAceptar() {
        ProgramFolderFixture fixture;
        fixture.addGroup("Gamma", 8);
        RecordedServices recorded;
        TestSelection selection;
        ProgramScreens screens(fixture.folder(), selection, recorded.services());
        screens.start();
        QTest::keyClick(screens.startScreen()->focusWidget(), Qt::Key_Return);
        GroupSelectionScreen* selectionScreen = screens.groupSelectionScreen();
        auto* groups = Child<QListWidget>(selectionScreen, QStringLiteral("groupList"));
        auto* aceptar = Child<QPushButton>(selectionScreen, QStringLiteral("acceptButton"));
        QTest::mouseClick(aceptar, Qt::LeftButton);
        TestScreen* test = screens.testScreen();
        QVERIFY(QTest::qWaitForWindowActive(test));
        auto* inicio = Child<QPushButton>(test, QStringLiteral("buildButton"));
        QTest::mouseClick(inicio, Qt::LeftButton);
        const auto* view = Child<QuestionView>(test, QStringLiteral("questionView"));
        QCOMPARE(view->rowCount(), 3);

        // "Cambiar grupo" brings the selection screen forward.
        QTest::mouseClick(Child<QPushButton>(test, QStringLiteral("changeGroupButton")),
                          Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(selectionScreen));

        // A group and a count chosen, but no "ACEPTAR" yet: the next "Inicio" draws as before.
        groups->setCurrentRow(2);
        QCOMPARE(groups->currentItem()->text(), QStringLiteral("Gamma (8)"));
        auto* counts = Child<QComboBox>(selectionScreen, QStringLiteral("countBox"));
        counts->setFocus();
        counts->lineEdit()->selectAll();
        QTest::keyClicks(counts, QStringLiteral("7"));
        QTest::mouseClick(inicio, Qt::LeftButton);
        QCOMPARE(view->rowCount(), 3);
        QCOMPARE(test->windowTitle(), QStringLiteral("Quorvane — Alfa, 3 preguntas"));

        // "ACEPTAR" brings the test screen forward; the test shown stays until "Inicio", which
        // then draws 7 questions of Gamma.
        QTest::mouseClick(aceptar, Qt::LeftButton);
        QCOMPARE(screens.testScreen(), test);
        QVERIFY(QTest::qWaitForWindowActive(test));
        QCOMPARE(view->rowCount(), 3);
        QTest::mouseClick(inicio, Qt::LeftButton);
        QCOMPARE(view->rowCount(), 7);
        // Seven distinct questions of Gamma's eight: some beyond Alfa's five.
        int highest = 0;
        for (const TestQuestion& question : view->shownQuestions())
            highest = std::max(highest, std::stoi(question.text.substr(9)));
        QVERIFY(highest > 5);
        QCOMPARE(test->windowTitle(), QStringLiteral("Quorvane — Gamma, 7 preguntas"));
    }
};

int RunRoadTests(int argc, char** argv) {
    RoadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "road_test.moc"
