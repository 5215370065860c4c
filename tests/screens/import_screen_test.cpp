#include "screen_tests.h"
#include "screens_fixture.h"

#include "bank/question_bank.h"
#include "bank/test_selection.h"
#include "screens/bank_screen.h"
#include "screens/group_selection_screen.h"
#include "screens/help_screen.h"
#include "screens/program_screens.h"
#include "screens/start_screen.h"
#include "support/test_files.h"

#ifdef QUORVANE_WITH_IMPORT
#include "interchange/import_report.h"
#include "screens/import_screen.h"
#endif

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace fs = std::filesystem;

// The import screen, the guide, and the selection screen's buttons that open them and the bank.
class ImportAndHelpTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolderFixture> m_fixture;

#ifdef QUORVANE_WITH_IMPORT
    // Presses Importar and waits for the import's thread to give its report.
    static void importAndWait(ImportScreen& screen) {
        QSignalSpy finished(&screen, &ImportScreen::finished);
        QTest::mouseClick(Child<QPushButton>(&screen, QStringLiteral("importButton")),
                          Qt::LeftButton);
        QVERIFY(finished.count() == 1 || finished.wait(60000));
        QVERIFY(!screen.isImporting());
    }
#endif

    QStringList groupTexts(const QListWidget* list) const {
        QStringList all;
        for (int r = 0; r < list->count(); ++r)
            all << list->item(r)->text();
        return all;
    }

private slots:
    void init() { m_fixture = std::make_unique<ProgramFolderFixture>(); }
    void cleanup() { m_fixture.reset(); }

#ifdef QUORVANE_WITH_IMPORT
    void importsIntoANewGroupAndShowsTheSkippedQuestions() {
        const fs::path source = m_fixture->root() / "tema.gift";
        WriteFile(source, "::P1:: ¿Capital de Francia? {=París ~Lyon ~Marsella}\n\n"
                          "::P2:: ¿Cuánto es 2+2? {#4}\n\n"
                          "::P3:: El Sol es una estrella.{T}\n");
        ImportScreen screen(m_fixture->folder());
        screen.show();
        Child<QLineEdit>(&screen, QStringLiteral("sourceField"))
            ->setText(QString::fromStdString(source.string()));
        Child<QComboBox>(&screen, QStringLiteral("groupBox"))
            ->setCurrentText(QStringLiteral("Geografía"));
        importAndWait(screen);
        const QString report =
            Child<QPlainTextEdit>(&screen, QStringLiteral("importReport"))->toPlainText();
        QVERIFY2(report.contains(
                     QStringLiteral("2 preguntas importadas en el grupo «Geografía», 1 omitida")),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Omitida, línea 3 («P2»)")), qPrintable(report));
        QCOMPARE(ListQuestionFiles(m_fixture->folder(), "Geografía").size(), std::size_t(2));
        QVERIFY(Child<QComboBox>(&screen, QStringLiteral("groupBox"))
                    ->findText(QStringLiteral("Geografía")) >= 0);
    }

    void saysWhyAFileCannotBeImportedAndWritesNothing() {
        ImportScreen screen(m_fixture->folder());
        screen.show();
        Child<QLineEdit>(&screen, QStringLiteral("sourceField"))
            ->setText(QString::fromStdString((m_fixture->root() / "no-existe.gift").string()));
        Child<QComboBox>(&screen, QStringLiteral("groupBox"))
            ->setCurrentText(QStringLiteral("Alfa"));
        importAndWait(screen);
        const QString report =
            Child<QPlainTextEdit>(&screen, QStringLiteral("importReport"))->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("no se ha importado nada")), qPrintable(report));
        QCOMPARE(ListQuestionFiles(m_fixture->folder(), "Alfa").size(), std::size_t(5));

        Child<QComboBox>(&screen, QStringLiteral("groupBox"))
            ->setCurrentText(QStringLiteral("Tema: 1"));
        MessageBoxAnswer refused(QMessageBox::Ok);
        QTest::mouseClick(Child<QPushButton>(&screen, QStringLiteral("importButton")),
                          Qt::LeftButton);
        QVERIFY(refused.seen);
        QVERIFY(refused.text.contains(QStringLiteral("«:»")));
    }

    void aLongImportShowsItsProgressAndCanBeCancelled() {
        // Far more questions than can be written before Cancelar is pressed right after Importar.
        const fs::path source = m_fixture->root() / "muchas.gift";
        std::string gift;
        constexpr int count = 20000;
        for (int i = 1; i <= count; ++i)
            gift += "::P" + std::to_string(i) + ":: ¿Pregunta " + std::to_string(i) +
                    "? {=sí ~no}\n\n";
        WriteFile(source, gift);
        ImportScreen screen(m_fixture->folder());
        screen.show();
        Child<QLineEdit>(&screen, QStringLiteral("sourceField"))
            ->setText(QString::fromStdString(source.string()));
        Child<QComboBox>(&screen, QStringLiteral("groupBox"))
            ->setCurrentText(QStringLiteral("Muchas"));
        auto* cancel = Child<QPushButton>(&screen, QStringLiteral("cancelButton"));
        auto* import = Child<QPushButton>(&screen, QStringLiteral("importButton"));
        QVERIFY(!cancel->isEnabled());
        QSignalSpy finished(&screen, &ImportScreen::finished);
        QTest::mouseClick(import, Qt::LeftButton);
        QVERIFY(screen.isImporting());
        QVERIFY(!import->isEnabled());
        QVERIFY(cancel->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(finished.count() == 1 || finished.wait(60000));
        QVERIFY(!cancel->isEnabled() && import->isEnabled());
        const QString report =
            Child<QPlainTextEdit>(&screen, QStringLiteral("importReport"))->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("Parada: se ha cancelado la importación")),
                 qPrintable(report));
        // What was written before the stop stays, whole, and the report counts it.
        const std::size_t written = ListQuestionFiles(m_fixture->folder(), "Muchas").size();
        QVERIFY(written < std::size_t(count));
        QVERIFY2(report.contains(QString::fromStdString(QuestionsText(written))),
                 qPrintable(report));
        auto* progress = Child<QProgressBar>(&screen, QStringLiteral("importProgress"));
        QCOMPARE(progress->maximum(), count);
        QCOMPARE(progress->value(), int(written));
    }
#endif

    void guideCoversWhatTheTeacherDoes() {
        HelpScreen help;
        const QString text = help.guideText();
        for (const char* topic :
             {"Selección del grupo", "Banco de preguntas", "Importar", "Corregir", "línea 3",
              "Versiones", "anular", "Preguntas"})
            QVERIFY2(text.contains(QString::fromUtf8(topic)), topic);
        QVERIFY(!help.windowTitle().isEmpty());
    }

    void selectionScreenOpensTheBankTheImportAndTheGuide() {
        TestSelection selection;
        RecordedServices recorded;
        ProgramScreens screens(m_fixture->folder(), selection, recorded.services());
        screens.start();
        screens.startScreen()->findChild<QPushButton*>(QStringLiteral("continueButton"))->click();
        GroupSelectionScreen* select = screens.groupSelectionScreen();
        QVERIFY(select);
        QTRY_VERIFY(select->isVisible());
        Child<QPushButton>(select, QStringLiteral("bankButton"))->click();
        QVERIFY(screens.bankScreen() && screens.bankScreen()->isVisible());
        select->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(select));
        QTest::keyClick(select, Qt::Key_F1);
        QVERIFY(screens.helpScreen() && screens.helpScreen()->isVisible());
#ifdef QUORVANE_WITH_IMPORT
        Child<QPushButton>(select, QStringLiteral("importButton"))->click();
        QVERIFY(screens.importScreen() && screens.importScreen()->isVisible());
#endif
        // A group made in the bank appears in the selection's list at once.
        auto* name = Child<QLineEdit>(screens.bankScreen(), QStringLiteral("groupNameField"));
        name->setText(QStringLiteral("Gamma"));
        Child<QPushButton>(screens.bankScreen(), QStringLiteral("newGroupButton"))->click();
        auto* list = Child<QListWidget>(select, QStringLiteral("groupList"));
        QVERIFY2(groupTexts(list).contains(QStringLiteral("Gamma (0)")),
                 qPrintable(groupTexts(list).join(',')));
        QCOMPARE(list->currentItem()->text(), QStringLiteral("Alfa (5)"));
        QCOMPARE(QString::fromStdString(selection.SelectedGroup), QStringLiteral("Alfa"));
    }
};

int RunImportAndHelpTests(int argc, char** argv) {
    ImportAndHelpTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "import_screen_test.moc"
