#include "screen_tests.h"
#include "screens_fixture.h"

#include "bank/test_selection.h"
#include "screens/group_selection_screen.h"
#include "screens/question_view.h"
#include "screens/test_screen.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class GroupSelectionScreenTest final : public QObject {
    Q_OBJECT

private:
    ProgramFolderFixture m_fixture;
    RecordedServices m_recorded;
    TestSelection m_selection;
    std::unique_ptr<GroupSelectionScreen> m_form;

    void open(const ProgramFolder& folder) {
        m_form = std::make_unique<GroupSelectionScreen>(folder, m_selection, m_recorded.services());
        m_form->load();
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    QListWidget* list() const {
        return m_form->findChild<QListWidget*>(QStringLiteral("groupList"));
    }
    QComboBox* counts() const { return m_form->findChild<QComboBox*>(QStringLiteral("countBox")); }
    QPushButton* aceptar() const {
        return m_form->findChild<QPushButton*>(QStringLiteral("acceptButton"));
    }
    void chooseWithTheMouse(int entry) {
        counts()->showPopup();
        QAbstractItemView* view = counts()->view();
        QTRY_VERIFY(view->isVisible());
        const QRect item = view->visualRect(view->model()->index(entry, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        QTRY_VERIFY(!view->isVisible());
    }
    static QStringList entries(const QComboBox* combo) {
        QStringList texts;
        for (int k = 0; k < combo->count(); ++k)
            texts.append(combo->itemText(k));
        return texts;
    }

private slots:
    void init() {
        m_recorded = RecordedServices();
        m_selection = TestSelection();
    }
    void cleanup() { m_form.reset(); }

    void loadChoosesTheFirstGroupAndTheDefaultCountBeforeShowing() {
        open(m_fixture.folder());
        QCOMPARE(m_recorded.centred.size(), std::size_t(1));
        QCOMPARE(m_recorded.centred[0].offset, 0);
        QVERIFY(!m_recorded.centred[0].wasVisible);
        QCOMPARE(list()->count(), 2);
        QCOMPARE(list()->item(0)->text(), QStringLiteral("Alfa"));
        QCOMPARE(list()->item(1)->text(), QStringLiteral("Beta"));
        QCOMPARE(list()->currentRow(), 0);
        QCOMPARE(m_recorded.cues, std::vector<std::string>{"LIST.WAV"});
        QCOMPARE(m_selection.SelectedGroup, std::string("Alfa"));
        QCOMPARE(entries(counts()), QStringList({"3", "5", "7.5", "6.5", "10 preguntas", ""}));
        QCOMPARE(counts()->currentText(), QStringLiteral("3"));
        QCOMPARE(m_selection.QuestionCount, std::int16_t(3));
        QCOMPARE(QApplication::focusWidget(), aceptar());
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Quorvane 1.0"));
        QCOMPARE(m_form->size(), QSize(383, 430));
    }

    void withoutGroupsNothingIsSelectedAndNoCuePlays() {
        QTemporaryDir empty;
        m_selection.QuestionCount = 7;
        open(ProgramFolder(empty.path().toStdString()));
        QCOMPARE(list()->count(), 0);
        QVERIFY(m_recorded.cues.empty());
        QVERIFY(m_selection.SelectedGroup.empty());
        // No count file: the screen still opens with a list and a default.
        QVERIFY(counts()->count() > 0);
    }

    void choosingAGroupPlaysTheCueAndSetsTheGroup() {
        open(m_fixture.folder());
        QListWidget* groups = list();
        QTest::mouseClick(groups->viewport(), Qt::LeftButton, {},
                          groups->visualItemRect(groups->item(1)).center());
        QCOMPARE(m_selection.SelectedGroup, std::string("Beta"));
        QCOMPARE(m_recorded.cues, (std::vector<std::string>{"LIST.WAV", "LIST.WAV"}));
        QTest::keyClick(groups, Qt::Key_Up);
        QCOMPARE(m_selection.SelectedGroup, std::string("Alfa"));
    }

    void choosingAnEntrySetsTheCount_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("count");
        QTest::newRow("5") << 1 << 5;
        QTest::newRow("7.5 rounds to 8") << 2 << 8;
        QTest::newRow("6.5 rounds to 6") << 3 << 6;
        QTest::newRow("10 preguntas") << 4 << 10;
        QTest::newRow("empty gives 0") << 5 << 0;
    }
    void choosingAnEntrySetsTheCount() {
        QFETCH(int, entry);
        QFETCH(int, count);
        open(m_fixture.folder());
        chooseWithTheMouse(entry);
        QCOMPARE(int(m_selection.QuestionCount), count);
        QCOMPARE(counts()->currentText(), counts()->itemText(entry));
    }

    void theArrowKeysChooseAnEntry() {
        open(m_fixture.folder());
        QTest::keyClick(counts(), Qt::Key_Down);
        QCOMPARE(counts()->currentText(), QStringLiteral("5"));
        QCOMPARE(m_selection.QuestionCount, std::int16_t(5));
    }

    void typingNeverChangesTheCountNorTheList_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a new number") << QStringLiteral("25");
        QTest::newRow("the text of an entry") << QStringLiteral("5");
        QTest::newRow("an entry in another case") << QStringLiteral("10 PREGUNTAS");
    }
    void typingNeverChangesTheCountNorTheList() {
        QFETCH(QString, typed);
        open(m_fixture.folder());
        QComboBox* combo = counts();
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo, typed);
        QTest::keyClick(combo, Qt::Key_Return);
        // Leaving the field is no choice either.
        aceptar()->setFocus();
        QCOMPARE(combo->currentText(), typed);
        QCOMPARE(combo->count(), 6);
        QCOMPARE(m_selection.QuestionCount, std::int16_t(3));
    }

    void theWheelChoosesACountOnlyWhileTheCountsHaveTheFocus() {
        open(m_fixture.folder());
        TurnWheelOver(counts(), -120);
        QCOMPARE(counts()->currentText(), QStringLiteral("3"));
        QCOMPARE(m_selection.QuestionCount, std::int16_t(3));
        QCOMPARE(QApplication::focusWidget(), aceptar());
        counts()->setFocus();
        TurnWheelOver(counts(), -120);
        QCOMPARE(counts()->currentText(), QStringLiteral("5"));
        QCOMPARE(m_selection.QuestionCount, std::int16_t(5));
    }

    void aceptarPlaysItsCueAndAsksForTheTestScreenEveryTime() {
        open(m_fixture.folder());
        QSignalSpy requested(m_form.get(), &GroupSelectionScreen::acceptRequested);
        QTest::keyClick(aceptar(), Qt::Key_Return);
        QTest::mouseClick(aceptar(), Qt::LeftButton);
        QCOMPARE(requested.count(), 2);
        QCOMPARE(m_recorded.cues,
                 (std::vector<std::string>{"LIST.WAV", "CONTINUAR.WAV", "CONTINUAR.WAV"}));
        QVERIFY(m_form->isVisible());
    }

    void focusOrderIsAceptarGroupsCounts() {
        open(m_fixture.folder());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), counts());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), aceptar());
    }

    void aGroupNamedInWindows1252BytesShowsDecodedAndReachesItsFolder() {
        ProgramFolderFixture fixture;
        const std::string name = "Geograf\xED"
                                 "a"; // as a bank copied from Windows names it
        WriteFile(fixture.root() / "Preguntas" / name / "g1.txt",
                  "id\r\n\r\nPregunta de geograf\xED"
                  "a\r\nR\xED"
                  "o\r\nMar\r\n");
        open(fixture.folder());
        QStringList names;
        for (int k = 0; k < list()->count(); ++k)
            names.append(list()->item(k)->text());
        QCOMPARE(names, (QStringList{"Alfa", "Beta", QStringLiteral("Geografía")}));
        list()->setCurrentRow(2);
        QCOMPARE(m_selection.SelectedGroup, name);

        // The test screen then finds the group's question.
        m_selection.QuestionCount = 1;
        RecordedServices recorded;
        const std::unique_ptr<TestScreen> test =
            OpenTestScreen(fixture.folder(), m_selection, recorded);
        QVERIFY(QTest::qWaitForWindowActive(test.get()));
        QTest::mouseClick(test->findChild<QPushButton*>(QStringLiteral("buildButton")),
                          Qt::LeftButton);
        QVERIFY(test->TestBuilt());
        const auto* view = test->findChild<QuestionView*>();
        QVERIFY(view != nullptr);
        const std::vector<TestQuestion> shown = view->shownQuestions();
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(shown[0].text, std::string("Pregunta de geografía"));
    }

    void theLoadShowsTheBusyCursorWhileItListsAndNotAfter() {
        std::vector<int> shapes; // the override cursor's shape at each cue; -1 for none
        ScreenServices services = m_recorded.services();
        services.soundCue = [&shapes](std::string_view) {
            const QCursor* cursor = QApplication::overrideCursor();
            shapes.push_back(cursor ? int(cursor->shape()) : -1);
        };
        m_form = std::make_unique<GroupSelectionScreen>(m_fixture.folder(), m_selection,
                                                        std::move(services));
        m_form->load();
        QCOMPARE(shapes, std::vector<int>{int(Qt::WaitCursor)}); // LIST.WAV of the first group
        QVERIFY(QApplication::overrideCursor() == nullptr);
        list()->setCurrentRow(1);
        QCOMPARE(shapes.back(), -1);
    }

    void theCountListDropsDownWideEnoughForItsLongestEntry() {
        ProgramFolderFixture fixture;
        const QString longest =
            QStringLiteral("40 preguntas de repaso para el examen final de junio");
        WriteFile(fixture.root() / "datos configuracion" / "numeropreguntas.txt",
                  "10\r\n" + longest.toStdString() + "\r\n");
        open(fixture.folder());
        const QRect closed = counts()->geometry();
        counts()->showPopup();
        QTRY_VERIFY(counts()->view()->isVisible());
        QVERIFY(counts()->view()->width() >=
                counts()->view()->fontMetrics().horizontalAdvance(longest));
        counts()->hidePopup();
        QCOMPARE(counts()->geometry(), closed);
    }

    void closingTheWindowEndsTheProgram() {
        open(m_fixture.folder());
        m_form->close();
        QCOMPARE(m_recorded.endCalls, 1);
    }
};

int RunGroupSelectionScreenTests(int argc, char** argv) {
    GroupSelectionScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "group_selection_screen_test.moc"
