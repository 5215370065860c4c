#include "screen_tests.h"
#include "screens_fixture.h"

#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "screens/bank_screen.h"
#include "support/scoped_environment.h"
#include "support/test_files.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace fs = std::filesystem;

class BankScreenTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolderFixture> m_fixture;
    std::unique_ptr<BankScreen> m_screen;
    std::unique_ptr<ScopedEnvironment> m_trash;

    template <typename Control> Control* child(const char* name) const {
        Control* control = Child<Control>(m_screen.get(), QString::fromLatin1(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }
    QListWidget* groups() const { return child<QListWidget>("groupList"); }
    QListWidget* questions() const { return child<QListWidget>("questionList"); }
    QTableWidget* answers() const { return child<QTableWidget>("answerTable"); }
    QPushButton* pushButton(const char* name) const { return child<QPushButton>(name); }
    QStringList texts(const QListWidget* list) const {
        QStringList all;
        for (int r = 0; r < list->count(); ++r)
            if (!list->item(r)->isHidden())
                all << list->item(r)->text();
        return all;
    }
    fs::path alfa(const char* file) const {
        return m_fixture->root() / "Preguntas" / "Alfa" / file;
    }
    void open() {
        m_screen = std::make_unique<BankScreen>(m_fixture->folder());
        m_screen->load();
        m_screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.get()));
    }
    void type(const char* name, const QString& text) {
        auto* field = child<QLineEdit>(name);
        field->setFocus();
        field->selectAll();
        // As typed: insert() edits like the keyboard, for any character.
        field->insert(text);
    }

private slots:
    void init() {
        m_fixture = std::make_unique<ProgramFolderFixture>();
        m_trash = std::make_unique<ScopedEnvironment>("XDG_DATA_HOME",
                                                      (m_fixture->root() / "datos").string());
        open();
    }
    void cleanup() {
        m_screen.reset();
        m_trash.reset();
        m_fixture.reset();
    }

    void listsGroupsWithTheirSizesAndQuestionsByTheirText() {
        QCOMPARE(texts(groups()), (QStringList{"Alfa (5)", "Beta (1)"}));
        QCOMPARE(texts(questions()).size(), 5);
        QCOMPARE(texts(questions()).front(), QStringLiteral("Pregunta 1"));
        QTest::keyClicks(child<QLineEdit>("filterField"), QStringLiteral("gunta 3"));
        QCOMPARE(texts(questions()), QStringList{"Pregunta 3"});
        groups()->setCurrentRow(1);
        QCOMPARE(questions()->count(), 1);
    }

    void savesAnEditedQuestionIntoItsFileWithTheRightAnswerMarked() {
        questions()->setCurrentRow(1);
        QCOMPARE(child<QLineEdit>("questionField")->text(), QStringLiteral("Pregunta 2"));
        QCOMPARE(answers()->rowCount(), 3);
        QVERIFY(!pushButton("saveButton")->isEnabled());
        type("questionField", QStringLiteral("¿Pregunta cambiada?"));
        // The third answer becomes the right one and the first is pinned.
        answers()->item(2, 0)->setCheckState(Qt::Checked);
        QCOMPARE(answers()->item(0, 0)->checkState(), Qt::Unchecked);
        answers()->item(0, 1)->setCheckState(Qt::Checked);
        QVERIFY(m_screen->hasUnsavedChanges());
        QTest::mouseClick(pushButton("saveButton"), Qt::LeftButton);
        QVERIFY(!m_screen->hasUnsavedChanges());
        const QuestionFileContent content = ReadQuestionFile(alfa("p2.txt"));
        QCOMPARE(QString::fromStdString(content.questionText),
                 QStringLiteral("¿Pregunta cambiada?"));
        QCOMPARE(content.answerLines.size(), std::size_t(3));
        QCOMPARE(QString::fromStdString(content.answerLines[0]), QStringLiteral("!Respuesta 2A"));
        QCOMPARE(QString::fromStdString(content.answerLines[2]), QStringLiteral("*Respuesta 2C"));
        QVERIFY(child<QLabel>("statusLabel")->text().contains(QStringLiteral("Guardada")));
        QCOMPARE(questions()->currentItem()->text(), QStringLiteral("¿Pregunta cambiada?"));
    }

    void addsMovesAndRemovesAnswers() {
        questions()->setCurrentRow(0);
        QTest::mouseClick(pushButton("addAnswerButton"), Qt::LeftButton);
        QCOMPARE(answers()->rowCount(), 4);
        answers()->item(3, 2)->setText(QStringLiteral("Nueva"));
        answers()->setCurrentCell(3, 2);
        QTest::mouseClick(pushButton("answerUpButton"), Qt::LeftButton);
        QCOMPARE(answers()->item(2, 2)->text(), QStringLiteral("Nueva"));
        answers()->setCurrentCell(0, 2);
        QTest::mouseClick(pushButton("removeAnswerButton"), Qt::LeftButton);
        // The right answer removed, the first takes over.
        QCOMPARE(answers()->item(0, 0)->checkState(), Qt::Checked);
        QTest::mouseClick(pushButton("saveButton"), Qt::LeftButton);
        const QuestionFileContent content = ReadQuestionFile(alfa("p1.txt"));
        QCOMPARE(content.answerLines.size(), std::size_t(3));
        QCOMPARE(QString::fromStdString(content.answerLines[1]), QStringLiteral("Nueva"));
    }

    void asksBeforeLeavingChangesNotSaved() {
        questions()->setCurrentRow(0);
        type("questionField", QStringLiteral("Sin guardar"));
        {
            MessageBoxAnswer stay(QMessageBox::Cancel);
            questions()->setCurrentRow(1);
            QVERIFY(stay.seen);
            QVERIFY(stay.text.contains(QStringLiteral("cambios sin guardar")));
            QCOMPARE(stay.defaultButton, QMessageBox::Save);
        }
        QCOMPARE(child<QLineEdit>("questionField")->text(), QStringLiteral("Sin guardar"));
        {
            MessageBoxAnswer save(QMessageBox::Save);
            m_screen->close();
            QVERIFY(save.seen);
        }
        QCOMPARE(QString::fromStdString(ReadQuestionFile(alfa("p1.txt")).questionText),
                 QStringLiteral("Sin guardar"));
    }

    void writesANewQuestionIntoTheNextFile() {
        QTest::mouseClick(pushButton("newQuestionButton"), Qt::LeftButton);
        type("questionField", QStringLiteral("¿Nueva pregunta?"));
        answers()->item(0, 2)->setText(QStringLiteral("Sí"));
        answers()->item(1, 2)->setText(QStringLiteral("No"));
        QSignalSpy changed(m_screen.get(), &BankScreen::bankChanged);
        QTest::mouseClick(pushButton("saveButton"), Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        const QuestionFileContent content = ReadQuestionFile(alfa("001.txt"));
        QCOMPARE(QString::fromStdString(content.questionText), QStringLiteral("¿Nueva pregunta?"));
        QCOMPARE(texts(groups()).front(), QStringLiteral("Alfa (6)"));
    }

    void refusesAQuestionWithoutTextOrAnswers() {
        QTest::mouseClick(pushButton("newQuestionButton"), Qt::LeftButton);
        MessageBoxAnswer notice(QMessageBox::Ok);
        QTest::mouseClick(pushButton("saveButton"), Qt::LeftButton);
        QVERIFY(notice.seen);
        QCOMPARE(ListQuestionFiles(m_fixture->folder(), "Alfa").size(), std::size_t(5));
    }

    void copiesMovesAndTrashesQuestions() {
        questions()->setCurrentRow(0);
        QTest::mouseClick(pushButton("copyQuestionButton"), Qt::LeftButton);
        QCOMPARE(ReadFile(alfa("001.txt")), ReadFile(alfa("p1.txt")));
        QCOMPARE(child<QLineEdit>("questionField")->text(), QStringLiteral("Pregunta 1"));

        auto* toGroup = child<QComboBox>("moveGroupBox");
        toGroup->setCurrentIndex(toGroup->findText(QStringLiteral("Beta")));
        QTest::mouseClick(pushButton("moveQuestionButton"), Qt::LeftButton);
        QVERIFY(!fs::exists(alfa("001.txt")));
        QCOMPARE(texts(groups()), (QStringList{"Alfa (5)", "Beta (2)"}));

#ifdef _WIN32
        QSKIP("The Recycle Bin is the system's own (under Wine the Linux user's trash)");
#endif
        questions()->setCurrentRow(4);
        MessageBoxAnswer yes(QMessageBox::Yes);
        QTest::mouseClick(pushButton("trashQuestionButton"), Qt::LeftButton);
        QVERIFY(yes.seen);
        QVERIFY(!fs::exists(alfa("p5.txt")));
        QVERIFY(fs::exists(m_fixture->root() / "datos" / "Trash" / "files" / "p5.txt"));
        QVERIFY(child<QLabel>("statusLabel")->text().contains(QStringLiteral("papelera")));
    }

    void makesAndRenamesGroupsAndSaysWhyANameIsRefused() {
        type("groupNameField", QStringLiteral("Física"));
        QTest::mouseClick(pushButton("newGroupButton"), Qt::LeftButton);
        QVERIFY(texts(groups()).contains(QStringLiteral("Física (0)")));
        QCOMPARE(groups()->currentItem()->text(), QStringLiteral("Física (0)"));

        type("groupNameField", QStringLiteral("Tema: 1"));
        MessageBoxAnswer refused(QMessageBox::Ok);
        QTest::mouseClick(pushButton("renameGroupButton"), Qt::LeftButton);
        QVERIFY(refused.seen);
        QVERIFY(refused.text.contains(QStringLiteral("«:»")));
        QVERIFY(fs::is_directory(m_fixture->root() / "Preguntas" / PathFromUtf8("Física")));

        type("groupNameField", QStringLiteral("Química"));
        QTest::mouseClick(pushButton("renameGroupButton"), Qt::LeftButton);
        QVERIFY(fs::is_directory(m_fixture->root() / "Preguntas" / PathFromUtf8("Química")));
        QVERIFY(texts(groups()).contains(QStringLiteral("Química (0)")));
    }

    void saysWhyAReadOnlyQuestionIsNotSaved() {
        fs::permissions(alfa("p1.txt"), fs::perms::owner_read | fs::perms::group_read);
        questions()->setCurrentRow(0);
        type("questionField", QStringLiteral("Cambio"));
        MessageBoxAnswer notice(QMessageBox::Ok);
        QTest::mouseClick(pushButton("saveButton"), Qt::LeftButton);
        QVERIFY(notice.seen);
        QVERIFY(notice.text.contains(QStringLiteral("p1.txt")));
        QVERIFY(m_screen->hasUnsavedChanges());
        QCOMPARE(QString::fromStdString(ReadQuestionFile(alfa("p1.txt")).questionText),
                 QStringLiteral("Pregunta 1"));
        m_screen->setAttribute(Qt::WA_DeleteOnClose, false);
        MessageBoxAnswer discard(QMessageBox::Discard);
        m_screen->close();
    }

    void namesEveryControlForScreenReaders() {
        for (QWidget* widget : m_screen->findChildren<QWidget*>()) {
            if (qobject_cast<QPushButton*>(widget) && widget->isVisible())
                QVERIFY2(!static_cast<QPushButton*>(widget)->toolTip().isEmpty(),
                         qPrintable(widget->objectName()));
            if ((qobject_cast<QLineEdit*>(widget) || qobject_cast<QListWidget*>(widget)) &&
                widget->isVisible() && widget->parent() == m_screen.get())
                QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        }
    }
};

int RunBankScreenTests(int argc, char** argv) {
    BankScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "bank_screen_test.moc"
