#include "screen_tests.h"
#include "screens_fixture.h"

#include "bank/test_selection.h"
#include "screens/group_selection_screen.h"
#include "screens/question_view.h"
#include "screens/test_screen.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <filesystem>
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
        // Each test starts as the first start does: no last test kept by an earlier one.
        std::filesystem::remove(m_fixture.folder().configurationFolder() / "ultima-prueba.txt");
    }
    void cleanup() { m_form.reset(); }

    void loadChoosesTheFirstGroupAndTheDefaultCountBeforeShowing() {
        open(m_fixture.folder());
        QCOMPARE(m_recorded.centred.size(), std::size_t(1));
        QCOMPARE(m_recorded.centred[0].offset, 0);
        QVERIFY(!m_recorded.centred[0].wasVisible);
        QCOMPARE(list()->count(), 2);
        // Each group with its number of questions.
        QCOMPARE(list()->item(0)->text(), QStringLiteral("Alfa (5)"));
        QCOMPARE(list()->item(1)->text(), QStringLiteral("Beta (1)"));
        QCOMPARE(list()->currentRow(), 0);
        QCOMPARE(m_recorded.cues, std::vector<std::string>{"LIST.WAV"});
        QCOMPARE(m_selection.SelectedGroup, std::string("Alfa"));
        QCOMPARE(entries(counts()), QStringList({"3", "5", "7.5", "6.5", "10 preguntas", ""}));
        QCOMPARE(counts()->currentText(), QStringLiteral("3"));
        QCOMPARE(m_selection.QuestionCount, std::int16_t(3));
        QCOMPARE(QApplication::focusWidget(), aceptar());
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Quorvane 1.00"));
        QCOMPARE(m_form->size(), QSize(383, 606));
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

    void typeIntoTheCounts(const QString& typed) {
        QComboBox* combo = counts();
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo, typed);
    }

    void aTypedWholeNumberIsTakenByAceptarOrByLeavingTheBox_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leaveFirst");
        QTest::addColumn<int>("count");
        QTest::newRow("12 and ACEPTAR") << QStringLiteral("12") << false << 12;
        QTest::newRow("the text of an entry") << QStringLiteral("5") << false << 5;
        QTest::newRow("10, which the list offers as text") << QStringLiteral("10") << false << 10;
        QTest::newRow("blanks around") << QStringLiteral(" 7 ") << false << 7;
        QTest::newRow("the top") << QStringLiteral("32767") << false << 32767;
        QTest::newRow("12 and Tab") << QStringLiteral("12") << true << 12;
    }
    void aTypedWholeNumberIsTakenByAceptarOrByLeavingTheBox() {
        QFETCH(QString, typed);
        QFETCH(bool, leaveFirst);
        QFETCH(int, count);
        open(m_fixture.folder());
        QSignalSpy requested(m_form.get(), &GroupSelectionScreen::acceptRequested);
        typeIntoTheCounts(typed);
        MessageBoxAnswer none(QMessageBox::Ok);
        if (leaveFirst) {
            QTest::keyClick(counts(), Qt::Key_Tab);
            QTRY_COMPARE(int(m_selection.QuestionCount), count);
            QCOMPARE(requested.count(), 0);
        }
        QTest::mouseClick(aceptar(), Qt::LeftButton);
        QCOMPARE(int(m_selection.QuestionCount), count);
        QCOMPARE(requested.count(), 1);
        QTest::qWait(30);
        QVERIFY(!none.seen);
        // Typing never adds to the list.
        QCOMPARE(counts()->count(), 6);
        QCOMPARE(counts()->currentText(), typed);
    }

    void aTypedCountThatIsNoWholeNumberIsRefusedAndKeepsTheFocus_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("above the range") << QStringLiteral("40000");
        QTest::newRow("negative") << QStringLiteral("-3");
        QTest::newRow("a fraction") << QStringLiteral("7.5");
        QTest::newRow("a word") << QStringLiteral("diez");
        QTest::newRow("an entry with words") << QStringLiteral("10 preguntas");
        QTest::newRow("nothing") << QString();
    }
    void aTypedCountThatIsNoWholeNumberIsRefusedAndKeepsTheFocus() {
        QFETCH(QString, typed);
        open(m_fixture.folder());
        QSignalSpy requested(m_form.get(), &GroupSelectionScreen::acceptRequested);
        typeIntoTheCounts(typed);
        if (typed.isEmpty())
            QTest::keyClick(counts(), Qt::Key_Backspace);
        {
            MessageBoxAnswer ok(QMessageBox::Ok);
            QTest::mouseClick(aceptar(), Qt::LeftButton);
            QVERIFY(ok.seen);
            QCOMPARE(ok.title, QStringLiteral("Quorvane"));
            QCOMPARE(ok.text, QStringLiteral("Escribe un número de preguntas entre 1 y 32767"));
        }
        QCOMPARE(requested.count(), 0);
        QCOMPARE(m_selection.QuestionCount, std::int16_t(3));
        QCOMPARE(m_recorded.cues, std::vector<std::string>{"LIST.WAV"});
        // The window's focus is in the box again, where the window system gives it back.
        QCOMPARE(m_form->focusWidget(), counts());
        QCOMPARE(counts()->currentText(), typed);
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QVERIFY(counts()->hasFocus());

        // Leaving the box by the keyboard says it too, once, and brings the focus back.
        MessageBoxAnswer again(QMessageBox::Ok);
        QTest::keyClick(counts(), Qt::Key_Tab);
        QTRY_VERIFY(again.seen);
        QTRY_COMPARE(m_form->focusWidget(), counts());
        QCOMPARE(m_selection.QuestionCount, std::int16_t(3));
    }

    void aChosenEntryAfterTypingCountsAsChosen() {
        open(m_fixture.folder());
        typeIntoTheCounts(QStringLiteral("diez"));
        chooseWithTheMouse(4); // "10 preguntas"
        QSignalSpy requested(m_form.get(), &GroupSelectionScreen::acceptRequested);
        QTest::mouseClick(aceptar(), Qt::LeftButton);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(m_selection.QuestionCount, std::int16_t(10));
    }

    void aceptarRefusesAChosenCountOfNone() {
        open(m_fixture.folder());
        chooseWithTheMouse(5); // the empty entry gives 0
        QSignalSpy requested(m_form.get(), &GroupSelectionScreen::acceptRequested);
        MessageBoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(aceptar(), Qt::LeftButton);
        QVERIFY(ok.seen);
        QCOMPARE(ok.text, QStringLiteral("Escribe un número de preguntas entre 1 y 32767"));
        QCOMPARE(requested.count(), 0);
    }

    void aceptarOnAMissingOrEmptyBankSaysWhichFolderToFill_data() {
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("folder");
        QTest::newRow("no Preguntas folder")
            << "missing" << QStringLiteral("No se encuentra la carpeta de las preguntas")
            << QStringLiteral("Preguntas");
        QTest::newRow("no groups in it")
            << "empty" << QStringLiteral("No hay ningún grupo de preguntas en la carpeta")
            << QStringLiteral("Preguntas");
        QTest::newRow("an empty group")
            << "empty group" << QStringLiteral("El grupo «Vacío» no tiene preguntas.")
            << QStringLiteral("Preguntas/Vacío");
    }
    void aceptarOnAMissingOrEmptyBankSaysWhichFolderToFill() {
        QFETCH(QString, bank);
        QFETCH(QString, start);
        QFETCH(QString, folder);
        QTemporaryDir root;
        const std::filesystem::path base = root.path().toStdString();
        if (bank == "empty")
            std::filesystem::create_directories(base / "Preguntas");
        if (bank == "empty group")
            std::filesystem::create_directories(base / "Preguntas" / PathFromUtf8("Vacío"));
        open(ProgramFolder(base));
        if (bank == "empty group")
            QCOMPARE(list()->item(0)->text(), QStringLiteral("Vacío (0)"));
        QSignalSpy requested(m_form.get(), &GroupSelectionScreen::acceptRequested);
        MessageBoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(aceptar(), Qt::LeftButton);
        QVERIFY(ok.seen);
        QVERIFY2(ok.text.startsWith(start), qPrintable(ok.text));
        const QString path =
            QDir::toNativeSeparators(QDir::cleanPath(root.path() + QLatin1Char('/') + folder));
        QVERIFY2(ok.text.contains(QStringLiteral("«%1»").arg(path)), qPrintable(ok.text));
        QVERIFY2(ok.text.contains(QStringLiteral("un archivo de texto por pregunta")),
                 qPrintable(ok.text));
        QCOMPARE(requested.count(), 0);
        QVERIFY(std::find(m_recorded.cues.begin(), m_recorded.cues.end(), "CONTINUAR.WAV") ==
                m_recorded.cues.end());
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

    void focusOrderIsAceptarGroupsCountsThePartsThenTheBankImportMarkingAndHelp() {
        open(m_fixture.folder());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), counts());
        // Without parts, the buttons that move and remove one are off the way.
        // A build without the interchange or the marking library (Windows) hides its button.
        std::vector<const char*> buttons{"addPartButton", "partList", "bankButton"};
#ifdef QUORVANE_WITH_IMPORT
        buttons.push_back("importButton");
#endif
#ifdef QUORVANE_WITH_MARKING
        buttons.push_back("markingButton");
#endif
        buttons.push_back("helpButton");
        for (const char* next : buttons) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(next));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), aceptar());
    }

    void aGroupNamedInWindows1252BytesShowsDecodedAndReachesItsFolder() {
#ifdef _WIN32
        QSKIP("Windows names files in UTF-16: a name is never bytes of another encoding");
#endif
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
        QCOMPARE(names, (QStringList{"Alfa (5)", "Beta (1)", QStringLiteral("Geografía (1)")}));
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

    void closingTheWindowAsksAndYesEndsTheProgram() {
        open(m_fixture.folder());
        {
            MessageBoxAnswer no(QMessageBox::No);
            QVERIFY(!m_form->close());
            QVERIFY(no.seen);
            QCOMPARE(no.text, QStringLiteral("¿Quieres salir del programa?"));
            QCOMPARE(no.defaultButton, QMessageBox::No);
        }
        QCOMPARE(m_recorded.endCalls, 0);
        QVERIFY(m_form->isVisible());
        MessageBoxAnswer yes(QMessageBox::Yes);
        QVERIFY(m_form->close());
        QCOMPARE(m_recorded.endCalls, 1);
    }

    // The parts of a test of several groups.
    QListWidget* partList() const {
        return m_form->findChild<QListWidget*>(QStringLiteral("partList"));
    }
    QPushButton* button(const char* name) const {
        return m_form->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The fixture's groups and "Gamma" of four questions, the third in the list.
    void openWithGamma(ProgramFolderFixture& fixture) {
        fixture.addGroup("Gamma", 4);
        open(fixture.folder());
    }
    QStringList partTexts() const {
        QStringList texts;
        for (int k = 0; k < partList()->count(); ++k)
            texts.append(partList()->item(k)->text());
        return texts;
    }
    std::vector<std::string> partGroups() const {
        std::vector<std::string> groups;
        for (const SectionRequest& part : m_selection.Parts)
            groups.push_back(part.group + ":" + std::to_string(part.questionCount));
        return groups;
    }
    // Chooses the group in `row` and the count entry `entry`, and presses "Añadir al examen";
    // the text of the message it shows, empty for none.
    QString addPart(int row, int entry) {
        list()->setCurrentRow(row);
        counts()->setCurrentIndex(entry);
        emit counts()->activated(entry);
        MessageBoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(button("addPartButton"), Qt::LeftButton);
        QTest::qWait(30);
        return ok.seen ? ok.text : QString();
    }

    void anadirAlExamenListsThePartsInOrderEachGroupOnce() {
        ProgramFolderFixture fixture;
        openWithGamma(fixture);
        QVERIFY(m_selection.Parts.empty());
        QCOMPARE(partList()->count(), 0);
        QCOMPARE(partList()->accessibleName(), QStringLiteral("Partes del examen"));
        QCOMPARE(button("addPartButton")->text(), QStringLiteral("Aña&dir al examen"));
        QVERIFY(!button("addPartButton")->toolTip().isEmpty());

        QCOMPARE(addPart(2, 0), QString()); // Gamma, 3
        QCOMPARE(addPart(0, 1), QString()); // Alfa, 5
        QCOMPARE(partTexts(), (QStringList{"Gamma: 3 preguntas", "Alfa: 5 preguntas"}));
        QCOMPARE(partGroups(), (std::vector<std::string>{"Gamma:3", "Alfa:5"}));
        QCOMPARE(partList()->currentRow(), 1);
        // Added again, a group keeps its place with the new count.
        QCOMPARE(addPart(2, 4), // Gamma, "10 preguntas"
                 QStringLiteral("El grupo «Gamma» solo tiene 4 preguntas: la parte lleva las 4."));
        QCOMPARE(partGroups(), (std::vector<std::string>{"Gamma:4", "Alfa:5"}));
        QCOMPARE(partList()->currentRow(), 0);
        // The keyboard's way: Space on the focused button.
        list()->setCurrentRow(1);
        button("addPartButton")->setFocus(Qt::TabFocusReason);
        MessageBoxAnswer one(QMessageBox::Ok);
        QTest::keyClick(button("addPartButton"), Qt::Key_Space);
        QTRY_VERIFY(one.seen);
        QCOMPARE(partGroups(), (std::vector<std::string>{"Gamma:4", "Alfa:5", "Beta:1"}));
        QCOMPARE(partTexts().back(), QStringLiteral("Beta: 1 pregunta"));
    }

    void aPartOfMoreQuestionsThanItsGroupHasIsSaidAndTakesThemAll_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("part");
        QTest::newRow("as many as asked") << 0 << 1 << QString() << "Alfa: 5 preguntas";
        QTest::newRow("fewer") << 0 << 4
                               << "El grupo «Alfa» solo tiene 5 preguntas: la parte lleva las 5."
                               << "Alfa: 5 preguntas";
        QTest::newRow("only one") << 1 << 0
                                  << "El grupo «Beta» solo tiene 1 pregunta: la parte lleva esa."
                                  << "Beta: 1 pregunta";
    }
    void aPartOfMoreQuestionsThanItsGroupHasIsSaidAndTakesThemAll() {
        QFETCH(int, row);
        QFETCH(int, entry);
        QFETCH(QString, said);
        QFETCH(QString, part);
        open(m_fixture.folder());
        QCOMPARE(addPart(row, entry), said);
        QCOMPARE(partTexts(), QStringList{part});
    }

    void anadirRefusesACountOfNoneAndAnEmptyGroup() {
        ProgramFolderFixture fixture;
        std::filesystem::create_directories(fixture.root() / "Preguntas" / PathFromUtf8("Vacío"));
        open(fixture.folder());
        QCOMPARE(addPart(0, 5), QStringLiteral("Escribe un número de preguntas entre 1 y 32767"));
        QVERIFY(addPart(2, 0).startsWith(QStringLiteral("El grupo «Vacío» no tiene preguntas.")));
        typeIntoTheCounts(QStringLiteral("tres"));
        MessageBoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(button("addPartButton"), Qt::LeftButton);
        QTRY_VERIFY(ok.seen);
        QCOMPARE(ok.text, QStringLiteral("Escribe un número de preguntas entre 1 y 32767"));
        QVERIFY(m_selection.Parts.empty());
        QCOMPARE(partList()->count(), 0);
    }

    void partsMoveAndGoByTheirButtonsAndTheDeleteKey_data() {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("current");
        const QStringList three = {"Gamma", "Alfa", "Beta"};
        QTest::newRow("up from the middle")
            << 1 << "partUpButton" << QStringList{"Alfa", "Gamma", "Beta"} << 0;
        QTest::newRow("down from the top")
            << 0 << "partDownButton" << QStringList{"Alfa", "Gamma", "Beta"} << 1;
        QTest::newRow("up at the top") << 0 << "partUpButton" << three << 0;
        QTest::newRow("down at the bottom") << 2 << "partDownButton" << three << 2;
        QTest::newRow("remove the middle: the next is chosen")
            << 1 << "removePartButton" << QStringList{"Gamma", "Beta"} << 1;
        QTest::newRow("remove the last: the one before is chosen")
            << 2 << "removePartButton" << QStringList{"Gamma", "Alfa"} << 1;
        QTest::newRow("the Delete key") << 0 << "Delete" << QStringList{"Alfa", "Beta"} << 0;
    }
    void partsMoveAndGoByTheirButtonsAndTheDeleteKey() {
        QFETCH(int, chosen);
        QFETCH(QString, action);
        QFETCH(QStringList, order);
        QFETCH(int, current);
        ProgramFolderFixture fixture;
        openWithGamma(fixture);
        addPart(2, 0);
        addPart(0, 0);
        addPart(1, 0);
        partList()->setCurrentRow(chosen);
        // Only the moves there are can be pressed.
        QCOMPARE(button("partUpButton")->isEnabled(), chosen > 0);
        QCOMPARE(button("partDownButton")->isEnabled(), chosen < 2);
        QVERIFY(button("removePartButton")->isEnabled());
        if (action == QLatin1String("Delete"))
            QTest::keyClick(partList(), Qt::Key_Delete);
        else
            QTest::mouseClick(button(action.toLatin1().constData()), Qt::LeftButton);
        QStringList groups;
        for (const SectionRequest& part : m_selection.Parts)
            groups.append(QString::fromStdString(part.group));
        QCOMPARE(groups, order);
        QCOMPARE(partTexts().size(), order.size());
        for (int k = 0; k < order.size(); ++k)
            QVERIFY(partTexts()[k].startsWith(order[k] + QLatin1Char(':')));
        QCOMPARE(partList()->currentRow(), current);
    }

    void removingTheLastPartLeavesTheTestOfTheChosenGroup() {
        open(m_fixture.folder());
        addPart(1, 0);
        partList()->setCurrentRow(0);
        QTest::mouseClick(button("removePartButton"), Qt::LeftButton);
        QVERIFY(m_selection.Parts.empty());
        QVERIFY(!button("removePartButton")->isEnabled());
        QSignalSpy requested(m_form.get(), &GroupSelectionScreen::acceptRequested);
        list()->setCurrentRow(0);
        QTest::mouseClick(aceptar(), Qt::LeftButton);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(m_selection.SelectedGroup, std::string("Alfa"));
        QCOMPARE(m_selection.QuestionCount, std::int16_t(3));
    }

    void aceptarWithPartsChecksEachPartsGroup_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("said");
        QTest::newRow("as added") << ""
                                  << "";
        QTest::newRow("a group emptied") << "empty"
                                         << "El grupo «Gamma» no tiene preguntas.";
        QTest::newRow("a group gone") << "gone"
                                      << "El grupo «Gamma» ya no está en el banco de preguntas";
    }
    void aceptarWithPartsChecksEachPartsGroup() {
        QFETCH(QString, change);
        QFETCH(QString, said);
        ProgramFolderFixture fixture;
        openWithGamma(fixture);
        addPart(0, 0);
        addPart(2, 0);
        const std::filesystem::path gamma = fixture.root() / "Preguntas" / "Gamma";
        if (change == QLatin1String("empty"))
            for (int k = 1; k <= 4; ++k)
                std::filesystem::remove(gamma / ("p" + std::to_string(k) + ".txt"));
        if (change == QLatin1String("gone"))
            std::filesystem::remove_all(gamma);
        // The count box has no say in a test of parts.
        chooseWithTheMouse(5);
        partList()->setCurrentRow(0);
        QSignalSpy requested(m_form.get(), &GroupSelectionScreen::acceptRequested);
        MessageBoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(aceptar(), Qt::LeftButton);
        QTest::qWait(30);
        if (said.isEmpty()) {
            QVERIFY2(!ok.seen, qPrintable(ok.text));
            QCOMPARE(requested.count(), 1);
            QCOMPARE(partGroups(), (std::vector<std::string>{"Alfa:3", "Gamma:3"}));
            return;
        }
        QVERIFY(ok.seen);
        QVERIFY2(ok.text.startsWith(said), qPrintable(ok.text));
        QCOMPARE(requested.count(), 0);
        QCOMPARE(partList()->currentRow(), 1);
    }

    void theLoadListsThePartsTheSelectionHolds() {
        m_selection.Parts = {{"Beta", 1}, {"Alfa", 4}};
        open(m_fixture.folder());
        QCOMPARE(partTexts(), (QStringList{"Beta: 1 pregunta", "Alfa: 4 preguntas"}));
        QCOMPARE(partGroups(), (std::vector<std::string>{"Beta:1", "Alfa:4"}));
    }
};

int RunGroupSelectionScreenTests(int argc, char** argv) {
    GroupSelectionScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "group_selection_screen_test.moc"
