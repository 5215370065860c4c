#include "screen_tests.h"
#include "screens_fixture.h"

#include "bank/question_bank.h"
#include "bank/random_source.h"
#include "bank/test_assembly.h"
#include "bank/test_selection.h"
#include "bank/test_versions.h"
#include "document/exam_document_composer.h"
#include "screens/answer_line_box.h"
#include "screens/font_list.h"
#include "screens/question_text_box.h"
#include "screens/question_view.h"
#include "screens/test_screen.h"
#ifdef QUORVANE_WITH_MARKING
#include "marking/exam_record.h"
#endif

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QToolTip>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The format rows as the fixture's settings show them on the screen: row 1 saved, rows 2 and
// 3 not saved (empty fields), rows 4 and 5 saved; nothing bold.
FormatRows fixtureRows() {
    FormatRows rows;
    rows[0] = FormatRow{"Examen final", "Arial", "16", false, {"Examen final", "Control"}};
    rows[3] = FormatRow{{}, "Times New Roman", "12", false, {}};
    rows[4] = FormatRow{{}, "Arial", "11", false, {}};
    return rows;
}

// The generator the recorded services give the screen, at its start.
EngineRandomSource screensRandom() {
    return EngineRandomSource(20071201u);
}

QStringList entries(const QComboBox* combo) {
    QStringList texts;
    for (int k = 0; k < combo->count(); ++k)
        texts.append(combo->itemText(k));
    return texts;
}

} // namespace

class TestScreenTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolderFixture> m_fixture;
    RecordedServices m_recorded;
    TestSelection m_selection;
    std::unique_ptr<TestScreen> m_form;

    QComboBox* combo(const QString& name) const { return Child<QComboBox>(m_form.get(), name); }
    QCheckBox* box(const QString& name) const { return Child<QCheckBox>(m_form.get(), name); }
    QPushButton* button(const QString& name) const {
        return Child<QPushButton>(m_form.get(), name);
    }
    QWidget* control(const QString& name) const { return Child<QWidget>(m_form.get(), name); }

    // Visibility of every named control of the screen, by name.
    QMap<QString, bool> panelVisibility() const {
        QMap<QString, bool> shown;
        for (QWidget* widget : m_form->findChildren<QWidget*>()) {
            if (!widget->objectName().isEmpty() &&
                !widget->objectName().startsWith(QStringLiteral("qt_")))
                shown[widget->objectName()] = widget->isVisible();
        }
        return shown;
    }

private slots:
    void init() {
        m_fixture = std::make_unique<ProgramFolderFixture>();
        m_recorded = RecordedServices();
        m_selection = TestSelection{"Alfa", 3};
        m_form = OpenTestScreen(m_fixture->folder(), m_selection, m_recorded);
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    void cleanup() {
        m_form.reset();
        m_fixture.reset();
    }

    void loadPlacesTheWindowAndShowsThePanel() {
        QCOMPARE(m_recorded.centred.size(), std::size_t(1));
        QCOMPARE(m_recorded.centred[0].offset, 200);
        QVERIFY(!m_recorded.centred[0].wasVisible);
        // The inner area fills the window as laid out.
        QCOMPARE(m_form->size(), QSize(759, 564));
        QCOMPARE(control(QStringLiteral("innerArea"))->geometry(), QRect(0, 0, 759, 564));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Quorvane — Alfa, 3 preguntas"));
        QVERIFY(!m_form->TestBuilt());

        QVERIFY(!box(QStringLiteral("columnLineCheck"))->isVisible());
        const QStringList shown = {
            "titleBox_0",          "titleBox_2",    "fontBox_4",       "sizeBox_4",
            "saveButton_4",        "boldCheck_4",   "twoColumnsCheck", "narrowMarginsCheck",
            "withoutAnswersCheck", "oneSidedCheck", "questionsLabel",  "answersLabel",
            "buildButton",         "scrollUp",      "scrollDown",      "exitButton",
            "documentButton",      "questionView",  "questionSurface", "rowLine_0"};
        for (const QString& name : shown)
            QVERIFY2(control(name)->isVisible(), qPrintable(name));
        for (QCheckBox* check : m_form->findChildren<QCheckBox*>())
            QVERIFY(!check->isChecked());
        QCOMPARE(box(QStringLiteral("columnLineCheck"))->text(),
                 QStringLiteral("Línea entre columnas"));
        QCOMPARE(control(QStringLiteral("answersLabel"))->property("text").toString(),
                 QStringLiteral("Posibles respuestas"));
    }

    void fontFamilyNamesLeaveOffTheFoundryAndGiveEachFamilyOnce_data() {
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("foundry tags")
            << QStringList{"C059 [urw]", "Arial", "C059 [UKWN]"} << QStringList{"C059", "Arial"};
        QTest::newRow("plain and tagged alike")
            << QStringList{"Nimbus Sans", "Nimbus Sans [urw]"} << QStringList{"Nimbus Sans"};
        QTest::newRow("the system's order")
            << QStringList{"Zapf [urw]", "Arial", "Zapf [x]", "DejaVu Sans"}
            << QStringList{"Zapf", "Arial", "DejaVu Sans"};
        QTest::newRow("brackets that are not a foundry")
            << QStringList{"Font [x] Sans", "[Corchetes]"}
            << QStringList{"Font [x] Sans", "[Corchetes]"};
    }
    void fontFamilyNamesLeaveOffTheFoundryAndGiveEachFamilyOnce() {
        QFETCH(QStringList, system);
        QFETCH(QStringList, names);
        QCOMPARE(screens::FontFamilyNames(system), names);
    }

    void fontListsHoldEveryFontInTheSystemsOrderAndSizeListsTheElevenSizes() {
        QStringList families;
        for (const QString& family : QFontDatabase::families()) {
            if (!QFontDatabase::isPrivateFamily(family))
                families.append(family);
        }
        const QStringList fonts = screens::FontFamilyNames(families);
        QVERIFY(!fonts.isEmpty());
        QCOMPARE(QSet<QString>(fonts.begin(), fonts.end()).size(), fonts.size());
        const QStringList sizes = {"6", "8", "9", "10", "12", "14", "16", "18", "20", "22", "24"};
        for (int r = 0; r < 5; ++r) {
            QCOMPARE(entries(combo(QStringLiteral("fontBox_%1").arg(r))), fonts);
            QCOMPARE(entries(combo(QStringLiteral("sizeBox_%1").arg(r))), sizes);
        }
    }

    void dropDownsShowTheirLongestEntryWholeAndTheFieldKeepsItsSize() {
        QComboBox* fonts = combo(QStringLiteral("fontBox_0"));
        QComboBox* titles = combo(QStringLiteral("titleBox_0"));
        const QString longTitle =
            QStringLiteral("Evaluación final de Ciencias Naturales, segundo trimestre, grupo B");
        titles->addItem(longTitle);
        screens::WidenDropDownToEntries(titles);
        for (QComboBox* box : {fonts, titles}) {
            QString longest;
            for (int k = 0; k < box->count(); ++k) {
                if (box->view()->fontMetrics().horizontalAdvance(box->itemText(k)) >
                    box->view()->fontMetrics().horizontalAdvance(longest))
                    longest = box->itemText(k);
            }
            const QRect closed = box->geometry();
            box->showPopup();
            QTRY_VERIFY(box->view()->isVisible());
            const QRect item = box->view()->visualRect(box->model()->index(0, 0));
            QVERIFY2(box->view()->viewport()->width() >=
                         box->view()->fontMetrics().horizontalAdvance(longest),
                     qPrintable(longest));
            QVERIFY(item.width() >= box->view()->fontMetrics().horizontalAdvance(longest));
            box->hidePopup();
            QTRY_VERIFY(!box->view()->isVisible());
            QCOMPARE(box->geometry(), closed);
        }
        QCOMPARE(fonts->geometry(), PixelsOf(4440, 120, 1575, 360));
    }

    void aListingOrABuildShowsTheBusyCursorOnlyWhileItRuns() {
        // The draw takes its numbers inside the listing's load and inside every build.
        struct CursorRecordingSource final : RandomSource {
            std::vector<int>* shapes;
            EngineRandomSource engine{7u};
            float next() override {
                const QCursor* cursor = QApplication::overrideCursor();
                shapes->push_back(cursor ? int(cursor->shape()) : -1);
                return engine.next();
            }
        };
        std::vector<int> shapes;
        ScreenServices services = m_recorded.services();
        services.createRandomSource = [&shapes] {
            auto source = std::make_unique<CursorRecordingSource>();
            source->shapes = &shapes;
            return source;
        };
        TestSelection selection{"Alfa", 3};
        TestScreen screen(m_fixture->folder(), selection, std::move(services));
        screen.load();
        QVERIFY(!shapes.empty());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        const std::size_t atLoad = shapes.size();
        QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("buildButton")),
                          Qt::LeftButton);
        QVERIFY(shapes.size() > atLoad);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        for (int shape : shapes)
            QCOMPARE(shape, int(Qt::WaitCursor));
    }

    void savedRowsAreShownAsSavedAndTitleChoicesListed() {
        QCOMPARE(combo(QStringLiteral("titleBox_0"))->currentText(),
                 QStringLiteral("Examen final"));
        QCOMPARE(entries(combo(QStringLiteral("titleBox_0"))),
                 QStringList({"Examen final", "Control"}));
        QCOMPARE(combo(QStringLiteral("fontBox_0"))->currentText(), QStringLiteral("Arial"));
        QCOMPARE(combo(QStringLiteral("sizeBox_0"))->currentText(), QStringLiteral("16"));
        QCOMPARE(combo(QStringLiteral("fontBox_3"))->currentText(),
                 QStringLiteral("Times New Roman"));
        QCOMPARE(combo(QStringLiteral("sizeBox_4"))->currentText(), QStringLiteral("11"));
        // Row 1 has no files: its fields stay empty, its title list too.
        QCOMPARE(combo(QStringLiteral("titleBox_1"))->currentText(), QString());
        QCOMPARE(combo(QStringLiteral("fontBox_1"))->currentText(), QString());
        QCOMPARE(combo(QStringLiteral("titleBox_1"))->count(), 0);
    }

    void theWheelLeavesThePanelsFieldsWithoutTheFocusAlone() {
        for (const char* name : {"titleBox_0", "fontBox_3", "sizeBox_4", "versionsList"}) {
            QComboBox* field = combo(QString::fromLatin1(name));
            const QString before = field->currentText();
            TurnWheelOver(field, -120);
            QCOMPARE(field->currentText(), before);
            QVERIFY2(!field->hasFocus(), name);
        }
    }

    void dosColumnasShowsAndHidesLineaEntreColumnasKeepingItsTick() {
        QCheckBox* twoColumns = box(QStringLiteral("twoColumnsCheck"));
        QCheckBox* line = box(QStringLiteral("columnLineCheck"));
        QTest::mouseClick(twoColumns, Qt::LeftButton);
        QVERIFY(line->isVisible());
        QTest::mouseClick(line, Qt::LeftButton);
        QVERIFY(line->isChecked());
        twoColumns->setFocus();
        QTest::keyClick(twoColumns, Qt::Key_Space);
        QVERIFY(!twoColumns->isChecked());
        QVERIFY(!line->isVisible());
        QVERIFY(line->isChecked());
    }

    void sinRespuestasHidesTheAnswersRowButItsLabel() {
        combo(QStringLiteral("fontBox_4"))->setEditText(QStringLiteral("Courier"));
        QTest::mouseClick(box(QStringLiteral("withoutAnswersCheck")), Qt::LeftButton);
        for (const char* name : {"fontBox_4", "sizeBox_4", "saveButton_4", "boldCheck_4"})
            QVERIFY2(!control(QString::fromLatin1(name))->isVisible(), name);
        QVERIFY(control(QStringLiteral("answersLabel"))->isVisible());
        QTest::mouseClick(box(QStringLiteral("withoutAnswersCheck")), Qt::LeftButton);
        for (const char* name : {"fontBox_4", "sizeBox_4", "saveButton_4", "boldCheck_4"})
            QVERIFY2(control(QString::fromLatin1(name))->isVisible(), name);
        QCOMPARE(combo(QStringLiteral("fontBox_4"))->currentText(), QStringLiteral("Courier"));
        QCOMPARE(combo(QStringLiteral("sizeBox_4"))->currentText(), QStringLiteral("11"));
    }

    void reducirMargenesChangesNothingOnScreen() {
        const QMap<QString, bool> before = panelVisibility();
        QTest::mouseClick(box(QStringLiteral("narrowMarginsCheck")), Qt::LeftButton);
        QVERIFY(box(QStringLiteral("narrowMarginsCheck"))->isChecked());
        QCOMPARE(panelVisibility(), before);
    }

    void exitQuestionNoLeavesEverythingYesEndsTheProgram() {
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        {
            MessageBoxAnswer no(QMessageBox::No);
            QTest::mouseClick(button(QStringLiteral("exitButton")), Qt::LeftButton);
            QVERIFY(no.seen);
            QCOMPARE(no.title, QStringLiteral("Quorvane"));
            QCOMPARE(no.text, QStringLiteral("¿Quieres salir del programa?"));
            QCOMPARE(no.icon, QMessageBox::NoIcon);
            QCOMPARE(no.buttons.size(), 2);
            QVERIFY(no.buttons.contains(QMessageBox::Yes) && no.buttons.contains(QMessageBox::No));
            // Enter must not leave.
            QCOMPARE(no.defaultButton, QMessageBox::No);
        }
        QCOMPARE(m_recorded.endCalls, 0);
        QVERIFY(m_form->isVisible());
        QVERIFY(m_form->TestBuilt());
        QVERIFY(control(QStringLiteral("questionBox_3"))->isVisible());

        MessageBoxAnswer yes(QMessageBox::Yes);
        QTest::keyClick(button(QStringLiteral("exitButton")), Qt::Key_Return);
        QVERIFY(yes.seen);
        QCOMPARE(m_recorded.endCalls, 1);
    }

    void wordButtonBeforeInicioOnlyShowsTheGuard() {
        MessageBoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(button(QStringLiteral("documentButton")), Qt::LeftButton);
        QVERIFY(ok.seen);
        QCOMPARE(ok.title, QStringLiteral("Quorvane"));
        QCOMPARE(ok.text, QStringLiteral("Primero has de pulsar el botón Inicio"));
        QCOMPARE(ok.icon, QMessageBox::NoIcon);
        QCOMPARE(ok.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(m_recorded.documentsStarted, 0);
        QVERIFY(m_recorded.operations.lines().empty());
    }

    void wordButtonSendsTheLayoutOptionsAndTheRowsAsShown() {
        QTest::mouseClick(box(QStringLiteral("twoColumnsCheck")), Qt::LeftButton);
        QTest::mouseClick(box(QStringLiteral("columnLineCheck")), Qt::LeftButton);
        QTest::mouseClick(box(QStringLiteral("narrowMarginsCheck")), Qt::LeftButton);
        QTest::mouseClick(box(QStringLiteral("boldCheck_0")), Qt::LeftButton);
        combo(QStringLiteral("sizeBox_0"))->setEditText(QStringLiteral("grande"));
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QTest::mouseClick(button(QStringLiteral("documentButton")), Qt::LeftButton);

        QCOMPARE(m_recorded.documentsStarted, 1);
        const std::vector<std::string>& lines = m_recorded.operations.lines();
        const std::vector<std::string> start = {
            "CreateApplication()", "AddDocument()",       "ShowApplication()",
            "SetLanguage(3082)",   "SetLeftMargin(40)",   "SetRightMargin(40)",
            "SetTopMargin(40)",    "SetBottomMargin(40)", "SetFooterDistance(20)",
            "EditFooter()",
        };
        QVERIFY(lines.size() > start.size());
        QCOMPARE(std::vector<std::string>(lines.begin(), lines.begin() + long(start.size())),
                 start);
        // The title across the page, then the questions in two columns with a line between.
        const std::vector<std::string> title = {
            "SetSpaceAfter(8)",
            "SetBold(true)",
            "SetFontName(\"Arial\")",
            "SetFontSize(\"grande\")",
            "TypeText(\"Examen final\\r\")",
        };
        const auto at = std::search(lines.begin(), lines.end(), title.begin(), title.end());
        QVERIFY(at != lines.end());
        const auto columns = std::find(at, lines.end(), "InsertSectionBreak(Continuous)");
        QVERIFY(columns != lines.end() && columns + 2 < lines.end());
        QCOMPARE(*(columns + 1), std::string("SetColumnCount(2)"));
        QCOMPARE(*(columns + 2), std::string("SetLineBetweenColumns(true)"));
        QCOMPARE(lines.back(), std::string("ReleaseApplication()"));
    }

    void versionsAndKeyGoIntoTheOneDocument() {
        auto* versions = combo(QStringLiteral("versionsList"));
        QVERIFY(versions->isVisible());
        QVERIFY(!versions->isEditable());
        QCOMPARE(versions->count(), 10);
        QCOMPARE(versions->itemText(0), QStringLiteral("1"));
        QCOMPARE(versions->itemText(9), QStringLiteral("10"));
        QCOMPARE(versions->currentText(), QStringLiteral("1"));
        QCOMPARE(box(QStringLiteral("answerKeyCheck"))->text(), QStringLiteral("Clave"));
        QCOMPARE(control(QStringLiteral("versionsLabel"))->property("text").toString(),
                 QStringLiteral("Versiones"));

        versions->setCurrentIndex(2);
        QTest::mouseClick(box(QStringLiteral("answerKeyCheck")), Qt::LeftButton);
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QTest::mouseClick(button(QStringLiteral("documentButton")), Qt::LeftButton);

        QCOMPARE(m_recorded.documentsStarted, 1);
        const std::vector<std::string>& lines = m_recorded.operations.lines();
        const auto count = [&lines](const std::string& prefix) {
            return std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.starts_with(prefix); });
        };
        // Two breaks between three versions, one before the key; one table.
        QCOMPARE(count("InsertSectionBreak(OddPage)"), 3);
        QCOMPARE(count("AddTable("), 1);
        QCOMPARE(count("TypeText(\"1.\\t"), 3);
        for (const char* letter : {"A", "B", "C"})
            QCOMPARE(std::count_if(lines.begin(), lines.end(),
                                   [&](const std::string& l) {
                                       return l.find(std::string("Versión ") + letter + "\\r") !=
                                              std::string::npos;
                                   }),
                     1);
        QCOMPARE(lines.back(), std::string("ReleaseApplication()"));
    }

    void theDocumentButtonSaysWhatTheDocumentCannotBeAsAsked() {
        // "Beta" has one question of two answers: two different orders at most.
        m_selection = TestSelection{"Beta", 1};
        m_form = OpenTestScreen(m_fixture->folder(), m_selection, m_recorded);
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        combo(QStringLiteral("versionsList"))->setCurrentIndex(9);
        QTest::mouseClick(box(QStringLiteral("answerKeyCheck")), Qt::LeftButton);
        QTest::mouseClick(box(QStringLiteral("withoutAnswersCheck")), Qt::LeftButton);
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        {
            MessageBoxAnswer ok(QMessageBox::Ok);
            QTest::mouseClick(button(QStringLiteral("documentButton")), Qt::LeftButton);
            QVERIFY(ok.seen);
            QVERIFY2(ok.text.contains(QStringLiteral(
                         "solo admite 2 versiones distintas: de la C en adelante se repiten")),
                     qPrintable(ok.text));
            QVERIFY2(ok.text.contains(QStringLiteral("no hay clave")), qPrintable(ok.text));
        }
        // The document is made all the same, its ten versions without a key.
        QCOMPARE(m_recorded.documentsStarted, 1);
        const std::vector<std::string>& lines = m_recorded.operations.lines();
        QCOMPARE(std::count_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.starts_with("AddTable("); }),
                 0);
    }

    // "Una cara" starts each version and the key on the next page instead of the next odd one,
    // and changes nothing else of the document.
    void unaCaraStartsEachPartOnTheNextPage_data() {
        QTest::addColumn<int>("versions");
        QTest::addColumn<bool>("key");
        QTest::addColumn<int>("breaks");
        QTest::newRow("one version, no key") << 1 << false << 0;
        QTest::newRow("one version and the key") << 1 << true << 1;
        QTest::newRow("three versions and the key") << 3 << true << 3;
    }
    void unaCaraStartsEachPartOnTheNextPage() {
        QFETCH(int, versions);
        QFETCH(bool, key);
        QFETCH(int, breaks);
        auto* oneSided = box(QStringLiteral("oneSidedCheck"));
        QVERIFY(oneSided->isVisible());
        QCOMPARE(oneSided->text(), QStringLiteral("Una cara"));
        QVERIFY(!oneSided->isChecked());
        combo(QStringLiteral("versionsList"))->setCurrentIndex(versions - 1);
        if (key)
            QTest::mouseClick(box(QStringLiteral("answerKeyCheck")), Qt::LeftButton);
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);

        QTest::mouseClick(button(QStringLiteral("documentButton")), Qt::LeftButton);
        const std::vector<std::string> twoSided = m_recorded.operations.lines();
        QTest::mouseClick(oneSided, Qt::LeftButton);
        QVERIFY(oneSided->isChecked());
        QTest::mouseClick(button(QStringLiteral("documentButton")), Qt::LeftButton);
        QCOMPARE(m_recorded.documentsStarted, 2);
        const std::vector<std::string>& both = m_recorded.operations.lines();
        const std::vector<std::string> onePage(both.begin() + long(twoSided.size()), both.end());

        const auto count = [](const std::vector<std::string>& lines, const std::string& line) {
            return std::count(lines.begin(), lines.end(), line);
        };
        QCOMPARE(count(twoSided, "InsertSectionBreak(OddPage)"), breaks);
        QCOMPARE(count(twoSided, "InsertSectionBreak(NewPage)"), 0);
        QCOMPARE(count(onePage, "InsertSectionBreak(OddPage)"), 0);
        QCOMPARE(count(onePage, "InsertSectionBreak(NewPage)"), breaks);
        // One version is the rows as shown both times: the breaks are the only difference.
        if (versions == 1) {
            std::vector<std::string> expected = twoSided;
            std::replace(expected.begin(), expected.end(),
                         std::string("InsertSectionBreak(OddPage)"),
                         std::string("InsertSectionBreak(NewPage)"));
            QCOMPARE(onePage, expected);
        }
    }

#ifdef QUORVANE_WITH_MARKING
    // "Hojas de respuestas" beside "Clave": the sheets of the very versions the document holds.
    void hojasDeRespuestasWritesTheSheetsAndTheRecordOfTheDocumentsVersions() {
        auto* sheets = box(QStringLiteral("answerSheetsCheck"));
        QVERIFY(sheets->isVisible());
        QCOMPARE(sheets->text(), QStringLiteral("Hojas de respuestas"));
        combo(QStringLiteral("versionsList"))->setCurrentIndex(1);
        QTest::mouseClick(sheets, Qt::LeftButton);
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        const fs::path sheetsFolder = m_fixture->root() / "Hojas de respuestas";
        const fs::path exams = m_fixture->root() / fs::u8path("Exámenes");
        {
            MessageBoxAnswer ok(QMessageBox::Ok);
            QTest::mouseClick(button(QStringLiteral("documentButton")), Qt::LeftButton);
            QVERIFY(ok.seen);
            const std::vector<std::string> made = FolderNames(sheetsFolder);
            QCOMPARE(made.size(), std::size_t(2));
            const std::string stem = made[1].substr(0, made[1].size() - 14); // ".quorvane.json"
            QVERIFY2(QRegularExpression(QStringLiteral("^examen-\\d{4}-\\d\\d-\\d\\d-\\d{4}$"))
                         .match(QString::fromStdString(stem))
                         .hasMatch(),
                     stem.c_str());
            QCOMPARE(made[0], stem + "-hojas.pdf");
            QCOMPARE(ok.text,
                     QStringLiteral("Las hojas de respuestas (2 páginas) están en «%1».\n\n"
                                    "El registro del examen, que la corrección necesita, "
                                    "está a su lado y en «%2».")
                         .arg(QString::fromStdString((sheetsFolder / made[0]).string()),
                              QString::fromStdString(exams.string())));
        }
        const std::vector<std::string> made = FolderNames(sheetsFolder);
        const std::vector<std::string> copies = FolderNames(exams);
        QCOMPARE(copies.size(), std::size_t(1));
        QCOMPARE(ReadFile(exams / copies[0]), ReadFile(sheetsFolder / made[1]));
        const ExamRecordReading reading = ReadExamRecordFile(sheetsFolder / made[1]);
        QVERIFY2(reading.record, reading.error.c_str());
        QCOMPARE(copies[0], made[1].substr(0, made[1].size() - 14) + "-" + reading.record->exam +
                                ".quorvane.json");

        // Each version's questions and right letters are those the document prints: the right
        // answer of "Pregunta N" is "Respuesta NA".
        std::vector<std::vector<std::pair<std::string, char>>> printed;
        std::string question;
        char label = 0;
        static const QRegularExpression number(
            QStringLiteral("^TypeText\\(\"(\\d+)\\.\\\\tPregunta (\\d+)"));
        static const QRegularExpression letter(QStringLiteral("^TypeText\\(\"([a-z])\\)\"\\)$"));
        static const QRegularExpression right(
            QStringLiteral("^TypeText\\(\"\\\\tRespuesta (\\d+)A\\\\r\"\\)$"));
        for (const std::string& line : m_recorded.operations.lines()) {
            const QString text = QString::fromStdString(line);
            if (const QRegularExpressionMatch m = number.match(text); m.hasMatch()) {
                if (m.captured(1) == QStringLiteral("1"))
                    printed.emplace_back();
                question = "Alfa/p" + m.captured(2).toStdString() + ".txt";
            } else if (const QRegularExpressionMatch m = letter.match(text); m.hasMatch()) {
                label = m.captured(1).at(0).toLatin1();
            } else if (const QRegularExpressionMatch m = right.match(text); m.hasMatch()) {
                QCOMPARE("Alfa/p" + m.captured(1).toStdString() + ".txt", question);
                printed.back().emplace_back(question, label);
            }
        }
        const ExamRecord& record = *reading.record;
        QCOMPARE(record.versions.size(), std::size_t(2));
        QCOMPARE(printed.size(), std::size_t(2));
        for (std::size_t v = 0; v < 2; ++v) {
            QCOMPARE(record.versions[v].questions.size(), std::size_t(3));
            QCOMPARE(printed[v].size(), std::size_t(3));
            for (std::size_t q = 0; q < 3; ++q) {
                const RecordQuestion& recorded = record.versions[v].questions[q];
                QCOMPARE(recorded.file, printed[v][q].first);
                QCOMPARE(recorded.letters, std::string("abc"));
                QCOMPARE(recorded.right, std::optional<char>(printed[v][q].second));
            }
        }
        QCOMPARE(record.title, std::string("Examen final"));

        // Another press makes another exam beside it, never over the first.
        MessageBoxAnswer again(QMessageBox::Ok);
        QTest::mouseClick(button(QStringLiteral("documentButton")), Qt::LeftButton);
        QVERIFY(again.seen);
        QCOMPARE(FolderNames(sheetsFolder).size(), std::size_t(4));
        QCOMPARE(FolderNames(exams).size(), std::size_t(2));
        QCOMPARE(ReadFile(sheetsFolder / made[1]), ReadFile(exams / copies[0]));
        QCOMPARE(m_recorded.documentsStarted, 2);
    }

    void hojasDeRespuestasUntickedWritesNoSheets() {
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QTest::mouseClick(button(QStringLiteral("documentButton")), Qt::LeftButton);
        QCOMPARE(m_recorded.documentsStarted, 1);
        QVERIFY(!fs::exists(m_fixture->root() / "Hojas de respuestas"));
        QVERIFY(!fs::exists(m_fixture->root() / fs::u8path("Exámenes")));
    }

    // Sheets that cannot be made are said with the reason, and no document goes out without
    // them; nothing is left of them.
    void hojasDeRespuestasThatCannotBeMadeStopTheDocument_data() {
        QTest::addColumn<QString>("inTheWay");
        QTest::newRow("the sheets' folder") << QStringLiteral("Hojas de respuestas");
        QTest::newRow("the exams' folder") << QStringLiteral("Exámenes");
    }
    void hojasDeRespuestasThatCannotBeMadeStopTheDocument() {
        QFETCH(QString, inTheWay);
        const fs::path file = m_fixture->root() / fs::u8path(inTheWay.toStdString());
        WriteFile(file, "un fichero donde iría la carpeta");
        QTest::mouseClick(box(QStringLiteral("answerSheetsCheck")), Qt::LeftButton);
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        MessageBoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(button(QStringLiteral("documentButton")), Qt::LeftButton);
        QVERIFY(ok.seen);
        QVERIFY2(ok.text.startsWith(
                     QStringLiteral(
                         "No se han podido hacer las hojas de respuestas: no se puede crear la "
                         "carpeta «%1»: ")
                         .arg(QString::fromStdString(file.string()))),
                 qPrintable(ok.text));
        QVERIFY2(ok.text.endsWith(QStringLiteral(". No se ha creado el documento.")),
                 qPrintable(ok.text));
        QVERIFY(m_recorded.operations.lines().empty());
        QCOMPARE(ReadFile(file), std::string("un fichero donde iría la carpeta"));
        for (const char* folder : {"Hojas de respuestas", "Exámenes"}) {
            const fs::path path = m_fixture->root() / fs::u8path(folder);
            if (fs::is_directory(path))
                QVERIFY(FolderNames(path).empty());
        }
    }
#endif

    void guardarWritesTheRowsFile() {
        combo(QStringLiteral("titleBox_1"))->setEditText(QStringLiteral(" Segundo "));
        combo(QStringLiteral("fontBox_1"))->setEditText(QStringLiteral("Verdana"));
        combo(QStringLiteral("sizeBox_1"))->setEditText(QStringLiteral("diez"));
        MessageBoxAnswer none(QMessageBox::Ok);
        QVERIFY(!control(QStringLiteral("saveNotice"))->isVisible());
        QTest::mouseClick(button(QStringLiteral("saveButton_1")), Qt::LeftButton);
        QCOMPARE(ReadFile(m_fixture->root() / "datos configuracion" / "titulo2.txt"),
                 std::string(" Segundo \r\nVerdana\r\ndiez\r\n"));
        QTest::qWait(30);
        QVERIFY(!none.seen);
        // A short word beside the row says it was saved, without a message to answer.
        auto* notice = Child<QLabel>(m_form.get(), QStringLiteral("saveNotice"));
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("Guardado"));
        QCOMPARE(notice->y(), button(QStringLiteral("saveButton_1"))->y());
        QVERIFY(notice->x() >= box(QStringLiteral("boldCheck_1"))->geometry().right());
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 6000);
    }

    void aFailedSaveSaysSoNamingTheFileAndKeepsTheFields() {
        std::filesystem::remove_all(m_fixture->root() / "datos configuracion");
        combo(QStringLiteral("titleBox_0"))->setEditText(QStringLiteral("Nuevo"));
        MessageBoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(button(QStringLiteral("saveButton_0")), Qt::LeftButton);
        QVERIFY(ok.seen);
        QCOMPARE(ok.title, QStringLiteral("Quorvane"));
        QVERIFY2(ok.text.contains(QStringLiteral("«titulo1.txt»")), qPrintable(ok.text));
        QVERIFY(ok.text.startsWith(QStringLiteral("No se han podido guardar")));
        // The folder, and the system's reason after it.
        const QString folder =
            QString::fromStdString((m_fixture->root() / "datos configuracion").string());
        QVERIFY2(ok.text.contains(QStringLiteral("de la carpeta «%1»: ").arg(folder)),
                 qPrintable(ok.text));
        const QString reason = ok.text.section(QStringLiteral("»: "), -1);
        QVERIFY2(reason.size() > 2, qPrintable(ok.text));
        QVERIFY(!control(QStringLiteral("saveNotice"))->isVisible());
        QCOMPARE(ok.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(ok.icon, QMessageBox::NoIcon);
        QCOMPARE(combo(QStringLiteral("titleBox_0"))->currentText(), QStringLiteral("Nuevo"));
    }

    void inicioSaysOnceWhenTheGroupHasFewerQuestionsThanAsked() {
        m_selection = TestSelection{"Alfa", 40};
        m_form = OpenTestScreen(m_fixture->folder(), m_selection, m_recorded);
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        {
            MessageBoxAnswer ok(QMessageBox::Ok);
            QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
            QVERIFY(ok.seen);
            QCOMPARE(ok.title, QStringLiteral("Quorvane"));
            QCOMPARE(ok.text, QStringLiteral("El grupo tiene 5 preguntas: se han puesto las 5."));
            QCOMPARE(ok.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        }
        QVERIFY(control(QStringLiteral("questionBox_5")));
        MessageBoxAnswer none(QMessageBox::Ok);
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QTest::qWait(30);
        QVERIFY(!none.seen);
    }

    void inicioNamesTheFilesThatWereCut() {
        WriteFile(m_fixture->root() / "Preguntas" / "Alfa" / "p2.txt",
                  "id\r\n\r\nLarga\r\n" + std::string(MaxQuestionFileBytes + 10, 'x') + "\r\n");
        m_selection = TestSelection{"Alfa", 5};
        m_form = OpenTestScreen(m_fixture->folder(), m_selection, m_recorded);
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        MessageBoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QVERIFY(ok.seen);
        QVERIFY2(ok.text.contains(QStringLiteral("demasiado largos")), qPrintable(ok.text));
        QVERIFY2(ok.text.contains(QStringLiteral("«p2.txt»")), qPrintable(ok.text));
        QVERIFY2(!ok.text.contains(QStringLiteral("p1.txt")), qPrintable(ok.text));
    }

    void inicioNamesTheFilesLeftOutOrWithoutAnswers() {
        // A question file gone since the listing is left out; one without answers is shown.
        WriteFile(m_fixture->root() / "Preguntas" / "Alfa" / "p6.txt", "id\r\n\r\nSola\r\n");
        m_selection = TestSelection{"Alfa", 6};
        m_form = OpenTestScreen(m_fixture->folder(), m_selection, m_recorded);
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        std::filesystem::remove(m_fixture->root() / "Preguntas" / "Alfa" / "p2.txt");
        MessageBoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QVERIFY(ok.seen);
        QVERIFY2(ok.text.startsWith(QStringLiteral("El grupo tiene 6 preguntas: se han puesto "
                                                   "las 5.")),
                 qPrintable(ok.text));
        QVERIFY2(ok.text.contains(QStringLiteral("no se pueden leer y no están en la prueba:\n"
                                                 "«p2.txt»: ")),
                 qPrintable(ok.text));
        QVERIFY2(ok.text.contains(QStringLiteral("no tienen respuestas:\n«p6.txt»")),
                 qPrintable(ok.text));
    }

    void theDocumentButtonRefusesAnEmptyTest() {
        m_selection = TestSelection{"Alfa", 0};
        m_form = OpenTestScreen(m_fixture->folder(), m_selection, m_recorded);
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QVERIFY(m_form->TestBuilt());
        MessageBoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(button(QStringLiteral("documentButton")), Qt::LeftButton);
        QVERIFY(ok.seen);
        QVERIFY2(ok.text.startsWith(QStringLiteral("La prueba no tiene preguntas")),
                 qPrintable(ok.text));
        QCOMPARE(m_recorded.documentsStarted, 0);
    }

    void closingByTheWindowSystemAsksAsTheExitButtonDoes() {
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
        QVERIFY(yes.seen);
        QCOMPARE(m_recorded.endCalls, 1);
    }

    void aTallerWindowShowsMoreRowsAndASmallerOneScrollsThePanel() {
        m_fixture->addGroup("Muchas", 40);
        m_selection = TestSelection{"Muchas", 40};
        m_form = OpenTestScreen(m_fixture->folder(), m_selection, m_recorded);
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        auto* view = control(QStringLiteral("questionView"));
        auto* scrollBar = Child<QScrollBar>(m_form.get(), QStringLiteral("questionScrollBar"));
        const int stepsBefore = scrollBar->maximum();
        QVERIFY(!control(QStringLiteral("questionBox_5")));
        const QRect inicio = button(QStringLiteral("buildButton"))->geometry();

        m_form->resize(759, 564 + 240);
        QCOMPARE(view->height(), 313 + 240);
        // 3600 twips more of frame, more than a row of 2100 with its three answers: one step
        // fewer to the last row, and the rows below in sight made.
        QCOMPARE(scrollBar->maximum(), stepsBefore - 1);
        QVERIFY(control(QStringLiteral("questionBox_5")) &&
                control(QStringLiteral("questionBox_5"))->isVisible());
        QCOMPARE(button(QStringLiteral("buildButton"))->geometry(), inicio.translated(0, 240));
        const QRect down = button(QStringLiteral("scrollDown"))->geometry();
        QCOMPARE(down.bottom(), view->geometry().bottom());
        // Wider: the inner area as laid out, in the middle.
        m_form->resize(959, 564);
        QCOMPARE(control(QStringLiteral("innerArea"))->geometry(), QRect(100, 0, 759, 564));
        QCOMPARE(button(QStringLiteral("buildButton"))->geometry(), inicio);

        // Smaller than laid out: nothing moves, the window scrolls to show it.
        m_form->resize(500, 400);
        QCOMPARE(control(QStringLiteral("innerArea"))->size(), QSize(759, 564));
        auto* scroll = m_form->findChild<QScrollArea*>();
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(button(QStringLiteral("buildButton"))->geometry(), inicio);
    }

    void theKeyboardReachesEveryStep() {
        // The focus starts on "Inicio"; Alt+I draws, Alt+E makes the document.
        QCOMPARE(QApplication::focusWidget(), button(QStringLiteral("buildButton")));
        QCOMPARE(button(QStringLiteral("buildButton"))->text(), QStringLiteral("&Inicio"));
        // A mnemonic presses its button as a click that shows, a moment later.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
        QTRY_VERIFY(m_form->TestBuilt());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
        QTRY_COMPARE(m_recorded.documentsStarted, 1);
        // A long title shows its beginning once the field is left.
        QComboBox* title = combo(QStringLiteral("titleBox_0"));
        title->setFocus();
        QVERIFY(title->lineEdit()->hasFocus());
        title->lineEdit()->setText(QString(200, QLatin1Char('x')));
        title->lineEdit()->end(false);
        button(QStringLiteral("saveButton_0"))->setFocus();
        QCOMPARE(title->lineEdit()->cursorPosition(), 0);
        // Escape asks to leave, No by default.
        {
            MessageBoxAnswer no(QMessageBox::No);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(no.seen);
            QCOMPARE(no.text, QStringLiteral("¿Quieres salir del programa?"));
            QCOMPARE(no.defaultButton, QMessageBox::No);
        }
        QCOMPARE(m_recorded.endCalls, 0);
    }

    void pageKeysAndTheFocusMoveTheTestWithinItsRows() {
        m_fixture->addGroup("Muchas", 30);
        m_selection = TestSelection{"Muchas", 30};
        m_form = OpenTestScreen(m_fixture->folder(), m_selection, m_recorded);
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QWidget* view = control(QStringLiteral("questionView"));
        QWidget* surface = control(QStringLiteral("questionSurface"));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_PageDown);
        // Two rows of 2100 twips (three answers each) fit in the frame; the surface stands
        // above its top.
        const int hidden = QuestionView::HiddenTop / 15;
        QCOMPARE(surface->y(), -hidden - 2 * 140);
        QTest::keyClick(view, Qt::Key_End);
        auto* bar = Child<QScrollBar>(m_form.get(), QStringLiteral("questionScrollBar"));
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(surface->y(), -hidden);
        // A row that takes the focus comes into sight.
        auto* last = control(QStringLiteral("answerList_30"));
        last->setFocus(Qt::TabFocusReason);
        const QRect inFrame = QRect(last->mapTo(view, QPoint(0, 0)), last->size());
        QVERIFY(view->contentsRect().contains(inFrame));
        QCOMPARE(bar->value(), bar->maximum());
    }

    // "Guardar en el banco" of a row writes its edited question into the file it was drawn from,
    // the answers and their order in the file as they were; a second edit saves again.
    void guardarEnElBancoWritesTheRowsQuestionIntoItsFile() {
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        auto* view = Child<QuestionView>(m_form.get(), QStringLiteral("questionView"));
        const std::string name = view->drawnQuestion(2).file;
        QVERIFY2(name.starts_with("Alfa/p"), name.c_str());
        const fs::path file = m_fixture->root() / "Preguntas" / name;
        const std::string n = name.substr(6, name.size() - 10); // "Alfa/p3.txt": 3
        const std::string answers =
            "Respuesta " + n + "A\r\nRespuesta " + n + "B\r\nRespuesta " + n + "C\r\n";
        QCOMPARE(ReadFile(file), "id\r\n\r\nPregunta " + n + "\r\n" + answers);

        auto* question = Child<QuestionTextBox>(m_form.get(), QStringLiteral("questionBox_2"));
        auto* save = Child<QPushButton>(m_form.get(), QStringLiteral("saveToBankButton_2"));
        QVERIFY(save->isVisible());
        for (const char* more : {" corregida", " y revisada"}) {
            QTest::mouseClick(question, Qt::LeftButton);
            QTest::keyClick(question->editor(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(question->editor(), QString::fromUtf8(more));
            QTest::mouseClick(save, Qt::LeftButton);
            QCOMPARE(ReadFile(file),
                     "id\r\n\r\n" + question->text().toStdString() + "\r\n" + answers);
            QTRY_COMPARE(QToolTip::text(),
                         QStringLiteral("Guardada en «%1»").arg(QString::fromStdString(name)));
        }
        QVERIFY(question->text().endsWith(QStringLiteral(" corregida y revisada")));
        // An answer edited in its line under the question goes into the file's own line of
        // that answer, wherever the draw showed it.
        AnswerLineBox* second = nullptr;
        for (int k = 1; k <= 3; ++k) {
            auto* line = Child<AnswerLineBox>(m_form.get(), QStringLiteral("answerLine_2_%1").arg(k));
            if (line->text() == QString::fromStdString("Respuesta " + n + "B"))
                second = line;
        }
        QVERIFY(second);
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() - 5, 5));
        QTest::keyClick(second->editor(), Qt::Key_End);
        QTest::keyClicks(second->editor(), QStringLiteral(" cambiada"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(ReadFile(file), "id\r\n\r\n" + question->text().toStdString() + "\r\nRespuesta " +
                                     n + "A\r\nRespuesta " + n + "B cambiada\r\nRespuesta " + n +
                                     "C\r\n");
        // The other rows' files are as they were.
        for (int i : {1, 3}) {
            const std::string other = view->drawnQuestion(i).file;
            QCOMPARE(ReadFile(m_fixture->root() / "Preguntas" / other).substr(0, 16),
                     "id\r\n\r\nPregunta " + other.substr(6, 1));
        }
    }

    // A file that went, changed or cannot be written since the draw is left as it is, and the
    // message says why.
    void guardarEnElBancoRefusesAFileThatIsNoLongerTheOneDrawn_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("reason"); // %1 the file as the row names it, %2 its path
        QTest::newRow("gone") << 0 << QStringLiteral("«%1» ya no está en el banco.");
        QTest::newRow("changed") << 1
                                 << QStringLiteral(
                                        "«%1» ha cambiado desde que se sorteó la prueba.");
        QTest::newRow("read-only")
            << 2 << QStringLiteral("no se puede guardar «%2»: Permiso denegado.");
    }
    void guardarEnElBancoRefusesAFileThatIsNoLongerTheOneDrawn() {
        QFETCH(int, change);
        QFETCH(QString, reason);
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        auto* view = Child<QuestionView>(m_form.get(), QStringLiteral("questionView"));
        const std::string name = view->drawnQuestion(1).file;
        const fs::path file = m_fixture->root() / "Preguntas" / name;
        if (change == 0)
            fs::remove(file);
        else if (change == 1)
            WriteFile(file, "id\r\n\r\nPregunta nueva\r\nUno\r\nDos\r\nTres\r\n");
        else
            fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
        const std::optional<std::string> before = TryReadFile(file);

        auto* question = Child<QuestionTextBox>(m_form.get(), QStringLiteral("questionBox_1"));
        QTest::mouseClick(question, Qt::LeftButton);
        QTest::keyClicks(question->editor(), QStringLiteral(" corregida"));
        MessageBoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(Child<QPushButton>(m_form.get(), QStringLiteral("saveToBankButton_1")),
                          Qt::LeftButton);
        QVERIFY(ok.seen);
        // Each place named by hand: QString::arg fills the lowest number first.
        const QString expected =
            QStringLiteral("No se ha guardado la pregunta 1 en el banco: ") +
            QString(reason)
                .replace(QStringLiteral("%1"), QString::fromStdString(name))
                .replace(QStringLiteral("%2"), QString::fromStdString(file.string()));
        QCOMPARE(ok.text, expected);
        QCOMPARE(TryReadFile(file), before);
    }

    void inicioOverAnEditedTestAsksFirst() {
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        // Unedited: a new draw at once.
        {
            MessageBoxAnswer none(QMessageBox::No);
            QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
            QTest::qWait(30);
            QVERIFY(!none.seen);
        }
        auto* question = Child<QuestionTextBox>(m_form.get(), QStringLiteral("questionBox_2"));
        QTest::mouseClick(question, Qt::LeftButton);
        QTest::keyClicks(question->editor(), QStringLiteral(" corregida"));
        const QString edited = question->text();
        QVERIFY(edited.endsWith(QStringLiteral(" corregida")));
        {
            MessageBoxAnswer no(QMessageBox::No);
            QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
            QVERIFY(no.seen);
            QCOMPARE(no.text,
                     QStringLiteral("Se perderán los cambios de la prueba. ¿Sortear otra?"));
            QCOMPARE(no.defaultButton, QMessageBox::No);
        }
        QCOMPARE(question->text(), edited);
        {
            MessageBoxAnswer yes(QMessageBox::Yes);
            QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
            QVERIFY(yes.seen);
        }
        question = Child<QuestionTextBox>(m_form.get(), QStringLiteral("questionBox_2"));
        QVERIFY(!question->text().endsWith(QStringLiteral(" corregida")));
        // The new draw is unedited again.
        {
            MessageBoxAnswer none(QMessageBox::No);
            QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
            QTest::qWait(30);
            QVERIFY(!none.seen);
        }
        // An answer edited under its question counts as an edit too.
        auto* answer = Child<AnswerLineBox>(m_form.get(), QStringLiteral("answerLine_1_2"));
        QTest::mouseClick(answer, Qt::LeftButton, {}, QPoint(answer->width() / 2, 5));
        QTest::keyClicks(answer->editor(), QStringLiteral("!"));
        MessageBoxAnswer no(QMessageBox::No);
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QVERIFY(no.seen);
        QVERIFY(answer->text().endsWith(QLatin1Char('!')));
    }

    // A test of parts: Gamma (four questions) and Alfa.
    void openParts(std::vector<SectionRequest> parts) {
        m_fixture->addGroup("Gamma", 4);
        m_selection = TestSelection{"Alfa", 3, std::move(parts)};
        m_form = OpenTestScreen(m_fixture->folder(), m_selection, m_recorded);
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    QuestionView* view() const {
        return Child<QuestionView>(m_form.get(), QStringLiteral("questionView"));
    }
    QString label(const QString& name) const {
        auto* found = Child<QLabel>(m_form.get(), name);
        return found ? found->text() : QStringLiteral("(none)");
    }

    void partsAreDrawnAsTheCoreDrawsThemForTheSameSeed() {
        const std::vector<SectionRequest> parts = {{"Gamma", 3}, {"Alfa", 2}};
        openParts(parts);
        QCOMPARE(m_form->windowTitle(),
                 QStringLiteral("Quorvane — Gamma: 3, Alfa: 2 (5 preguntas)"));
        MessageBoxAnswer none(QMessageBox::Ok);
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QTest::qWait(30);
        QVERIFY2(!none.seen, qPrintable(none.text));

        EngineRandomSource random = screensRandom();
        const SectionedTest expected = BuildTestSections(random, m_fixture->folder(), parts);
        QCOMPARE(label(QStringLiteral("partHeading_1")), QStringLiteral("Gamma"));
        QCOMPARE(label(QStringLiteral("partHeading_2")), QStringLiteral("Alfa"));
        QCOMPARE(label(QStringLiteral("partHeading_3")), QStringLiteral("(none)"));
        // The parts as shown are the core's: headings, questions, answers, numbers.
        const SectionedTest shown = view()->shownSections();
        QCOMPARE(shown.size(), expected.size());
        int number = 0;
        for (std::size_t s = 0; s < expected.size(); ++s) {
            QCOMPARE(shown[s].heading, expected[s].heading);
            QCOMPARE(shown[s].questions.size(), expected[s].questions.size());
            for (std::size_t q = 0; q < expected[s].questions.size(); ++q) {
                const TestQuestion& mine = shown[s].questions[q];
                const TestQuestion& core = expected[s].questions[q];
                QCOMPARE(mine.number, ++number);
                QCOMPARE(core.number, number);
                QCOMPARE(mine.text, core.text);
                QCOMPARE(mine.answers, core.answers);
                QCOMPARE(mine.rightAnswer, core.rightAnswer);
            }
        }
        QCOMPARE(number, 5);
        // Room for seven places: five rows of three answers and two headings,
        // 1765 + 2100 × 5 + 1200 × 2 twips.
        QCOMPARE(control(QStringLiteral("questionSurface"))->height(), 978);
        // Each heading stands a row's place above its part's first row, under the row before;
        // the rows below it are made as they come into sight, numbered on.
        QVERIFY(!control(QStringLiteral("questionBox_4")));
        for (int k = 0; k < 2; ++k)
            QTest::mouseClick(button(QStringLiteral("scrollDown")), Qt::LeftButton);
        QCOMPARE(label(QStringLiteral("rowNumber_4")), QStringLiteral("4-"));
        const int heading = 1200 / 15, row = 2100 / 15;
        const auto top = [this](const char* name) { return control(QLatin1String(name))->y(); };
        QCOMPARE(top("questionBox_1") - top("partHeading_1"), heading);
        QCOMPARE(top("questionBox_3") - top("questionBox_2"), row);
        QCOMPARE(top("partHeading_2") - top("questionBox_3"), row);
        QCOMPARE(top("questionBox_4") - top("partHeading_2"), heading);
        QCOMPARE(Child<QuestionTextBox>(m_form.get(), QStringLiteral("questionBox_4"))
                     ->text()
                     .toStdString(),
                 expected[1].questions[0].text);
    }

    void theKeysOfTheViewReachEveryRowOfParts() {
        openParts({{"Gamma", 4}, {"Alfa", 4}});
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QuestionView* shown = view();
        QWidget* inside = control(QStringLiteral("questionViewInside"));
        const auto inSight = [inside](const char* name) {
            const QWidget* widget = inside->findChild<QWidget*>(QLatin1String(name));
            return widget && inside->rect().contains(
                                 QRect(widget->mapTo(inside, QPoint(0, 0)), widget->size()));
        };
        // Ten places: eight rows under two headings.
        shown->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(shown, Qt::Key_End);
        QVERIFY(!shown->canScrollDown());
        QVERIFY(inSight("answerList_8"));
        QTest::keyClick(shown, Qt::Key_Home);
        QVERIFY(!shown->canScrollUp());
        // The last row, given the focus from the top, comes into sight whole.
        combo(QStringLiteral("answerList_8"))->setFocus(Qt::TabFocusReason);
        QVERIFY(inSight("questionBox_8"));
        QVERIFY(inSight("answerList_8"));
    }

    void theDocumentOfPartsIsTheCoresWithItsVersionsAndKey() {
        const std::vector<SectionRequest> parts = {{"Gamma", 3}, {"Alfa", 2}};
        openParts(parts);
        combo(QStringLiteral("versionsList"))->setCurrentIndex(1);
        QTest::mouseClick(box(QStringLiteral("answerKeyCheck")), Qt::LeftButton);
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QTest::mouseClick(button(QStringLiteral("documentButton")), Qt::LeftButton);
        QCOMPARE(m_recorded.documentsStarted, 1);

        EngineRandomSource random = screensRandom();
        const std::vector<SectionedTest> versions =
            DrawTestVersions(random, BuildTestSections(random, m_fixture->folder(), parts), 2);
        RecordingDocumentOperations expected;
        ComposeExamDocument(versions, fixtureRows(), LayoutOptions{}, AnswerKey::With, expected);
        QCOMPARE(m_recorded.operations.lines(), expected.lines());
        // The headings, in each version.
        for (const char* heading : {"TypeText(\"Gamma\\r\")", "TypeText(\"Alfa\\r\")"})
            QCOMPARE(std::count(expected.lines().begin(), expected.lines().end(), heading), 2);
    }

    void aTestOfOneGroupIsTheDocumentItAlwaysWas() {
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QTest::mouseClick(button(QStringLiteral("documentButton")), Qt::LeftButton);
        QVERIFY(!control(QStringLiteral("partHeading_1")));

        EngineRandomSource random = screensRandom();
        TestSelection selection{"Alfa", 3};
        TestAssembly assembly(random, selection, m_fixture->folder().groupFolder("Alfa"),
                              ListQuestionFiles(m_fixture->folder(), "Alfa"));
        assembly.drawFirstPicks();
        const std::vector<TestQuestion> questions = assembly.BuildTest();
        RecordingDocumentOperations expected;
        ComposeExamDocument(questions, fixtureRows(), LayoutOptions{}, expected);
        QCOMPARE(m_recorded.operations.lines(), expected.lines());
    }

    void aPartShortOfQuestionsAtInicioIsSaidOnceWithItsGroup() {
        openParts({{"Gamma", 4}, {"Alfa", 2}});
        // Gone since the selection, and one file that is no question file.
        std::filesystem::remove(m_fixture->root() / "Preguntas" / "Gamma" / "p2.txt");
        WriteFile(m_fixture->root() / "Preguntas" / "Alfa" / "p6.txt", "id\r\n\r\nSola\r\n");
        m_selection.Parts[1].questionCount = 6;
        m_form->takeSelection();
        {
            MessageBoxAnswer ok(QMessageBox::Ok);
            QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
            QVERIFY(ok.seen);
            QVERIFY2(ok.text.startsWith(QStringLiteral(
                         "El grupo «Gamma» tiene 3 preguntas: se han puesto las 3.\n\n")),
                     qPrintable(ok.text));
            QVERIFY2(!ok.text.contains(QStringLiteral("El grupo «Alfa»")), qPrintable(ok.text));
            // A file is named with its group.
            QVERIFY2(ok.text.contains(QStringLiteral("no tienen respuestas:\n«Alfa/p6.txt»")),
                     qPrintable(ok.text));
        }
        QCOMPARE(view()->rowCount(), 9);
        QCOMPARE(label(QStringLiteral("partHeading_2")), QStringLiteral("Alfa"));
        // The next draw asks for what the group has: nothing more to say of Gamma.
        MessageBoxAnswer again(QMessageBox::Ok);
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QVERIFY(again.seen);
        QVERIFY2(!again.text.contains(QStringLiteral("Gamma")), qPrintable(again.text));
    }

    void aTestOfOneGroupAfterPartsDrawsFromThatGroup() {
        // The one-group test of Alfa was listed at the load; then parts, with Beta chosen.
        m_fixture->addGroup("Gamma", 4);
        m_selection.SelectedGroup = "Beta";
        m_selection.QuestionCount = 1;
        m_selection.Parts = {{"Gamma", 2}};
        m_form->takeSelection();
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QCOMPARE(view()->rowCount(), 2);
        QCOMPARE(label(QStringLiteral("partHeading_1")), QStringLiteral("Gamma"));
        m_selection.Parts.clear();
        m_form->takeSelection();
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Quorvane — Beta, 1 pregunta"));
        QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QCOMPARE(view()->rowCount(), 1);
        QVERIFY(!control(QStringLiteral("partHeading_1")));
        QCOMPARE(view()->shownQuestions().front().text, std::string("Pregunta beta"));
    }

    void focusOrderGoesByRows_data() {
        QTest::addColumn<bool>("built");
        QTest::newRow("before Inicio") << false;
        QTest::newRow("with a test of three rows") << true;
    }
    void focusOrderGoesByRows() {
        QFETCH(bool, built);
        if (built)
            QTest::mouseClick(button(QStringLiteral("buildButton")), Qt::LeftButton);
        QStringList expected = {
            "titleBox_0",
            "fontBox_0",
            "sizeBox_0",
            "boldCheck_0",
            "saveButton_0",
            "titleBox_1",
            "fontBox_1",
            "sizeBox_1",
            "boldCheck_1",
            "saveButton_1",
            "titleBox_2",
            "fontBox_2",
            "sizeBox_2",
            "boldCheck_2",
            "saveButton_2",
            "fontBox_3",
            "sizeBox_3",
            "boldCheck_3",
            "saveButton_3",
            "fontBox_4",
            "sizeBox_4",
            "boldCheck_4",
            "saveButton_4",
            // The options, "Una cara" first as it stands above the others.
            "oneSidedCheck",
            "withoutAnswersCheck",
            "twoColumnsCheck",
            "narrowMarginsCheck",
            "versionsList",
            "answerKeyCheck",
            // The upper arrow is disabled at the top, so the keyboard passes it by; so is the
            // lower one before a build, with no rows to go down to.
            "questionView",
            "questionSurface",
        };
        // Three rows with their answers are taller than the frame.
        if (built)
            expected.insert(expected.indexOf(QStringLiteral("questionView")),
                            QStringLiteral("scrollDown"));
#ifdef QUORVANE_WITH_MARKING
        // A build without the marking library hides the box.
        expected.insert(expected.indexOf(QStringLiteral("answerKeyCheck")) + 1,
                        QStringLiteral("answerSheetsCheck"));
#endif
        if (built)
            for (int i = 1; i <= 3; ++i)
                expected << QStringLiteral("questionBox_%1").arg(i)
                         << QStringLiteral("answerList_%1").arg(i)
                         << QStringLiteral("answerLine_%1_1").arg(i)
                         << QStringLiteral("answerLine_%1_2").arg(i)
                         << QStringLiteral("answerLine_%1_3").arg(i)
                         << QStringLiteral("saveToBankButton_%1").arg(i);
        expected << "buildButton"
                 << "documentButton"
                 << "changeGroupButton"
                 << "exitButton"
                 << "titleBox_0";
        combo(QStringLiteral("titleBox_0"))->setFocus(Qt::TabFocusReason);
        QStringList visited;
        for (int step = 0; step < expected.size(); ++step) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            // A question's text box takes the keyboard in its editor; a field, in its line.
            QWidget* control = focus;
            while (control->objectName().isEmpty() || control->objectName().startsWith("qt_"))
                control = control->parentWidget();
            visited.append(control->objectName());
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // "Línea entre columnas" is hidden after the load, so the keyboard passes it by.
        QCOMPARE(visited, expected);
    }
};

int RunTestScreenTests(int argc, char** argv) {
    TestScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_screen_test.moc"
