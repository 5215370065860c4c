#include "screen_tests.h"
#include "screens_fixture.h"

#include "bank/test_selection.h"
#include "screens/group_selection_screen.h"
#include "screens/program_screens.h"
#include "screens/start_screen.h"
#include "screens/test_screen.h"

#include "screens/question_text_box.h"
#include <QComboBox>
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
        // In front, with the focus on the first control of its keyboard order.
        QVERIFY(QTest::qWaitForWindowActive(test));
        QCOMPARE(QApplication::focusWidget(), Child<QWidget>(test, QStringLiteral("questionView")));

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
        QVERIFY(std::find(lines.begin(), lines.end(), "TypeText(\"3. Cambiada\\r\")") !=
                lines.end());
        QCOMPARE(std::count_if(
                     lines.begin(), lines.end(),
                     [](const std::string& line) { return line.rfind("TypeText(\"a)", 0) == 0; }),
                 3L);

        // Closing the selection screen ends the run, the test screen being open.
        selectionScreen->close();
        QCOMPARE(recorded.endCalls, 1);
    }
};

int RunRoadTests(int argc, char** argv) {
    RoadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "road_test.moc"
