#include "screen_tests.h"
#include "screens_fixture.h"

#include "bank/test_selection.h"
#include "screens/group_selection_screen.h"
#include "screens/test_screen.h"
#include "settings/last_test_store.h"
#include "text/text_encoding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace fs = std::filesystem;

Q_DECLARE_METATYPE(std::string)

namespace {

// The ticks the test screen keeps between runs, by their control names.
const QStringList keptTicks = {
#ifdef QUORVANE_WITH_MARKING
    QStringLiteral("answerSheetsCheck"),
#endif
    QStringLiteral("twoColumnsCheck"),    QStringLiteral("columnLineCheck"),
    QStringLiteral("narrowMarginsCheck"), QStringLiteral("withoutAnswersCheck"),
    QStringLiteral("answerKeyCheck"),     QStringLiteral("oneSidedCheck"),
    QStringLiteral("boldCheck_0"),        QStringLiteral("boldCheck_1"),
    QStringLiteral("boldCheck_2"),        QStringLiteral("boldCheck_3"),
    QStringLiteral("boldCheck_4"),
};

// Bytes no key=value reading can take anything from.
QByteArray binaryBytes() {
    static const char bytes[] = "\x00\xFF\xFE=\x01\r\ngrupo\x00=Beta\r\n\x80\x81preguntas=5";
    return QByteArray(bytes, sizeof bytes - 1);
}

} // namespace

class RememberedChoicesTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolderFixture> m_fixture;
    RecordedServices m_recorded;
    TestSelection m_selection;

    fs::path configuration() const { return m_fixture->folder().configurationFolder(); }
    fs::path keptFile() const { return configuration() / LastTestStore::FileName; }
    LastTest kept() const { return LastTestStore(configuration()).load(); }

    std::unique_ptr<GroupSelectionScreen> openSelection() {
        auto form = std::make_unique<GroupSelectionScreen>(m_fixture->folder(), m_selection,
                                                           m_recorded.services());
        form->load();
        form->show();
        return form;
    }
    std::unique_ptr<TestScreen> openTest() {
        auto form = OpenTestScreen(m_fixture->folder(), m_selection, m_recorded);
        [&] { QVERIFY(QTest::qWaitForWindowActive(form.get())); }();
        return form;
    }
    // The choices' folder in a state where the file cannot be written.
    void makeUnwritable(const QString& setup) {
        if (setup == QStringLiteral("read-only folder")) {
            fs::permissions(configuration(), fs::perms::owner_read | fs::perms::owner_exec);
        } else if (setup == QStringLiteral("read-only file")) {
            WriteFile(keptFile(), "versiones=2\r\n");
            fs::permissions(keptFile(), fs::perms::owner_read | fs::perms::group_read);
        } else if (setup == QStringLiteral("no configuration folder")) {
            fs::remove_all(configuration());
        } else {
            fs::create_directory(keptFile());
        }
    }
    std::optional<std::string> keptBytes() const {
        if (!fs::is_regular_file(keptFile()))
            return std::nullopt;
        return ReadFile(keptFile());
    }

private slots:
    void init() {
        m_fixture = std::make_unique<ProgramFolderFixture>();
        m_recorded = RecordedServices();
        m_selection = TestSelection();
    }
    void cleanup() {
        std::error_code ignored;
        fs::permissions(configuration(), fs::perms::owner_all, fs::perm_options::add, ignored);
        // Qt's removal passes over a name that is not UTF-8, as the Windows-1252 group's is.
        fs::remove_all(m_fixture->root(), ignored);
        m_fixture.reset();
    }

    void selectionScreenRestoresTheLastGroupAndCount_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<std::string>("group");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("countText");
        QTest::newRow("no file") << QByteArray() << std::string("Alfa") << 3 << "3";
        QTest::newRow("group and an entry's count")
            << QByteArray("grupo=Beta\r\npreguntas=5\r\n") << std::string("Beta") << 5 << "5";
        QTest::newRow("a count the list lacks")
            << QByteArray("preguntas=12\n") << std::string("Alfa") << 12 << "12";
        QTest::newRow("a group no longer there")
            << QByteArray("grupo=Gamma\r\npreguntas=5\r\n") << std::string("Alfa") << 5 << "5";
        QTest::newRow("a group with an accent")
            << QByteArray("grupo=Matem\xC3\xA1ticas\r\npreguntas=5\r\n")
            << std::string("Matem\xC3\xA1ticas") << 5 << "5";
#ifndef _WIN32
        // Windows names files in UTF-16: a name is never bytes of another encoding there.
        QTest::newRow("a group by its shown name")
            << QByteArray("grupo=Ingl\xC3\xA9s\r\n") << std::string("Ingl\xE9s") << 3 << "3";
#endif
        QTest::newRow("values not valid for their keys")
            << QByteArray("grupo=\r\npreguntas=0\r\npreguntas=diez\r\ncolores=rojo\r\n")
            << std::string("Alfa") << 3 << "3";
        QTest::newRow("binary bytes") << binaryBytes() << std::string("Alfa") << 3 << "3";
        QTest::newRow("a folder in its place")
            << QByteArray("<folder>") << std::string("Alfa") << 3 << "3";
    }
    void selectionScreenRestoresTheLastGroupAndCount() {
        QFETCH(QByteArray, file);
        QFETCH(std::string, group);
        QFETCH(int, count);
        QFETCH(QString, countText);
        WriteFile(m_fixture->root() / "Preguntas" / PathFromUtf8("Matem\xC3\xA1ticas") / "m1.txt",
                  "id\r\n\r\nPregunta\r\nSi\r\nNo\r\n");
#ifndef _WIN32
        // A group whose folder's name is in Windows-1252 bytes, shown as "Inglés".
        m_fixture->addGroup("Ingl\xE9s", 2);
#endif
        if (file == "<folder>")
            WriteFile(keptFile() / "dentro.txt", "grupo=Beta\r\n");
        else if (!file.isEmpty())
            WriteFile(keptFile(), file.toStdString());

        MessageBoxAnswer none(QMessageBox::Ok);
        auto form = openSelection();
        QCOMPARE(m_selection.SelectedGroup, group);
        QCOMPARE(int(m_selection.QuestionCount), count);
        auto* groups = form->findChild<QListWidget*>(QStringLiteral("groupList"));
        QVERIFY(groups->currentItem());
        QVERIFY2(groups->currentItem()->text().startsWith(
                     QString::fromUtf8(DecodeText(group).c_str()) + QStringLiteral(" (")),
                 qPrintable(groups->currentItem()->text()));
        QCOMPARE(form->findChild<QComboBox*>(QStringLiteral("countBox"))->currentText(), countText);
        // The load's one choice, with its cue, and nothing said.
        QCOMPARE(m_recorded.cues, std::vector<std::string>{"LIST.WAV"});
        QVERIFY(!none.seen);

        // "ACEPTAR" takes the restored choice as it stands.
        QSignalSpy requested(form.get(), &GroupSelectionScreen::acceptRequested);
        form->findChild<QPushButton*>(QStringLiteral("acceptButton"))->click();
        QCOMPARE(requested.count(), 1);
        QCOMPARE(m_selection.SelectedGroup, group);
        QCOMPARE(int(m_selection.QuestionCount), count);
    }

    void aceptarKeepsTheGroupAndCountForTheNextStart() {
        WriteFile(keptFile(), "versiones=4\r\nnegrita2=1\r\npreguntas=7\r\n");
        {
            auto form = openSelection();
            form->findChild<QListWidget*>(QStringLiteral("groupList"))->setCurrentRow(1);
            QLineEdit* typed = form->findChild<QComboBox*>(QStringLiteral("countBox"))->lineEdit();
            typed->selectAll();
            QTest::keyClicks(typed, QStringLiteral("9"));
            form->findChild<QPushButton*>(QStringLiteral("acceptButton"))->click();
        }
        LastTest expected;
        expected.group = "Beta";
        expected.questionCount = 9;
        expected.versions = 4; // the test screen's choices stay as they were
        expected.bold[1] = true;
        QCOMPARE(kept(), expected);

        m_selection = TestSelection();
        auto again = openSelection();
        QCOMPARE(m_selection.SelectedGroup, std::string("Beta"));
        QCOMPARE(int(m_selection.QuestionCount), 9);
    }

    void theLastPartsComeBackWhileTheirGroupsAreThere() {
        WriteFile(keptFile(), "parte=2:Beta\r\nparte=3:Gamma\r\nparte=4:Alfa\r\n"
                              "parte=5:Beta\r\nparte=x:Alfa\r\n");
        MessageBoxAnswer none(QMessageBox::Ok);
        auto form = openSelection();
        std::vector<std::string> parts;
        for (const SectionRequest& part : m_selection.Parts)
            parts.push_back(part.group + ":" + std::to_string(part.questionCount));
        QCOMPARE(parts, (std::vector<std::string>{"Beta:2", "Alfa:4"}));
        auto* list = form->findChild<QListWidget*>(QStringLiteral("partList"));
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(1)->text(), QStringLiteral("Alfa: 4 preguntas"));
        QVERIFY(!none.seen);

        // A run that holds parts of its own keeps them.
        m_selection = TestSelection();
        m_selection.Parts = {SectionRequest{"Alfa", 1}};
        auto held = openSelection();
        QCOMPARE(m_selection.Parts.size(), std::size_t(1));
        QCOMPARE(m_selection.Parts[0].questionCount, std::int16_t(1));
    }

    void aceptarKeepsThePartsInTheirOrderAndNoneOnceRemoved() {
        {
            auto form = openSelection();
            auto* groups = form->findChild<QListWidget*>(QStringLiteral("groupList"));
            auto* counts = form->findChild<QComboBox*>(QStringLiteral("countBox"));
            for (const int row : {1, 0}) {
                groups->setCurrentRow(row);
                counts->setCurrentIndex(1);
                emit counts->activated(1); // 5: Beta has only one, which is said
                MessageBoxAnswer ok(QMessageBox::Ok);
                QTest::mouseClick(Child<QPushButton>(form.get(), QStringLiteral("addPartButton")),
                                  Qt::LeftButton);
            }
            Child<QPushButton>(form.get(), QStringLiteral("acceptButton"))->click();
        }
        LastTest expected;
        expected.group = "Alfa";
        expected.questionCount = 5;
        expected.parts = {{{"Beta", 1}, {"Alfa", 5}}};
        QCOMPARE(kept(), expected);

        m_selection = TestSelection();
        auto again = openSelection();
        QCOMPARE(m_selection.Parts.size(), std::size_t(2));
        QCOMPARE(m_selection.Parts[0].group, std::string("Beta"));
        auto* parts = again->findChild<QListWidget*>(QStringLiteral("partList"));
        for (int k = 0; k < 2; ++k) {
            parts->setCurrentRow(0);
            QTest::mouseClick(Child<QPushButton>(again.get(), QStringLiteral("removePartButton")),
                              Qt::LeftButton);
        }
        QVERIFY(m_selection.Parts.empty());
        Child<QPushButton>(again.get(), QStringLiteral("acceptButton"))->click();
        QVERIFY(!kept().parts.has_value());
        QCOMPARE(kept().group, std::optional<std::string>("Alfa"));
    }

    void testScreenRestoresTheLastTicksBoldBoxesAndVersions_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QString>("versions");
        QTest::addColumn<bool>("lineShown");
        QTest::addColumn<bool>("answersRowShown");
        QTest::newRow("no file") << QByteArray() << QStringList() << "1" << false << true;
        QTest::newRow("every tick")
            << QByteArray("dos_columnas=1\r\nlinea_entre_columnas=1\r\nreducir_margenes=1\r\n"
                          "sin_respuestas=1\r\nclave=1\r\nuna_cara=1\r\nhojas_respuestas="
                          "1\r\nnegrita1=1\r\nnegrita2=1\r\n"
                          "negrita3=1\r\nnegrita4=1\r\nnegrita5=1\r\nversiones=10\r\n")
            << keptTicks << "10" << true << false;
        QTest::newRow("a line kept under one column")
            << QByteArray("dos_columnas=0\nlinea_entre_columnas=1\nnegrita4=1\nversiones=3\n")
            << QStringList{QStringLiteral("columnLineCheck"), QStringLiteral("boldCheck_3")} << "3"
            << false << true;
        QTest::newRow("values the screen does not offer")
            << QByteArray("versiones=11\r\ndos_columnas=si\r\nnegrita2=2\r\nclave=\r\n"
                          "negrita6=1\r\nsin_respuestas=1 \r\n")
            << QStringList() << "1" << false << true;
        QTest::newRow("binary bytes") << binaryBytes() << QStringList() << "1" << false << true;
    }
    void testScreenRestoresTheLastTicksBoldBoxesAndVersions() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, checked);
        QFETCH(QString, versions);
        QFETCH(bool, lineShown);
        QFETCH(bool, answersRowShown);
        if (!file.isEmpty())
            WriteFile(keptFile(), file.toStdString());
        m_selection = TestSelection{"Alfa", 3};
        auto form = openTest();
        for (const QString& name : keptTicks)
            QVERIFY2(Child<QCheckBox>(form.get(), name)->isChecked() == checked.contains(name),
                     qPrintable(name));
        QCOMPARE(Child<QComboBox>(form.get(), QStringLiteral("versionsList"))->currentText(),
                 versions);
        QCOMPARE(Child<QCheckBox>(form.get(), QStringLiteral("columnLineCheck"))->isVisible(),
                 lineShown);
        for (const QString& name : {QStringLiteral("fontBox_4"), QStringLiteral("boldCheck_4")})
            QCOMPARE(Child<QWidget>(form.get(), name)->isVisible(), answersRowShown);
    }

    void theDocumentKeepsTheTicksBoldBoxesAndVersionsForTheNextStart() {
        const std::string before = "grupo=Beta\r\npreguntas=1\r\nclave=1\r\n";
        WriteFile(keptFile(), before);
        m_selection = TestSelection{"Alfa", 3};
        {
            auto form = openTest();
            for (const QString& name :
                 {QStringLiteral("answerKeyCheck"), QStringLiteral("twoColumnsCheck"),
                  QStringLiteral("columnLineCheck"), QStringLiteral("oneSidedCheck"),
                  QStringLiteral("boldCheck_0"), QStringLiteral("boldCheck_3")})
                QTest::mouseClick(Child<QCheckBox>(form.get(), name), Qt::LeftButton);
            Child<QComboBox>(form.get(), QStringLiteral("versionsList"))->setCurrentIndex(2);
            {
                // Without a test there is no document, and nothing is kept.
                MessageBoxAnswer notice(QMessageBox::Ok);
                Child<QPushButton>(form.get(), QStringLiteral("documentButton"))->click();
                QVERIFY(notice.seen);
                QCOMPARE(ReadFile(keptFile()), before);
            }
            Child<QPushButton>(form.get(), QStringLiteral("buildButton"))->click();
            Child<QPushButton>(form.get(), QStringLiteral("documentButton"))->click();
            QCOMPARE(m_recorded.documentsStarted, 1);
        }
        LastTest expected;
        expected.group = "Beta"; // the selection screen's choices stay as they were
        expected.questionCount = 1;
        expected.twoColumns = true;
        expected.lineBetweenColumns = true;
        expected.narrowMargins = false;
        expected.withoutAnswers = false;
        expected.answerKey = false;
        expected.oneSided = true;
#ifdef QUORVANE_WITH_MARKING
        expected.answerSheets = false;
#endif
        expected.bold = {true, false, false, true, false};
        expected.versions = 3;
        QCOMPARE(kept(), expected);

        auto again = openTest();
        QStringList checked;
        for (const QString& name : keptTicks)
            if (Child<QCheckBox>(again.get(), name)->isChecked())
                checked << name;
        QCOMPARE(checked,
                 (QStringList{QStringLiteral("twoColumnsCheck"), QStringLiteral("columnLineCheck"),
                              QStringLiteral("oneSidedCheck"), QStringLiteral("boldCheck_0"),
                              QStringLiteral("boldCheck_3")}));
        QVERIFY(Child<QCheckBox>(again.get(), QStringLiteral("columnLineCheck"))->isVisible());
        QCOMPARE(Child<QComboBox>(again.get(), QStringLiteral("versionsList"))->currentText(),
                 QStringLiteral("3"));
    }

    void aFolderThatCannotBeWrittenNeverStopsTheTeacher_data() {
        QTest::addColumn<QString>("setup");
        QTest::newRow("read-only folder") << QStringLiteral("read-only folder");
        QTest::newRow("read-only file") << QStringLiteral("read-only file");
        QTest::newRow("no configuration folder") << QStringLiteral("no configuration folder");
        QTest::newRow("a folder in the file's place") << QStringLiteral("folder in its place");
    }
    void aFolderThatCannotBeWrittenNeverStopsTheTeacher() {
        QFETCH(QString, setup);
#ifdef _WIN32
        if (setup == QStringLiteral("read-only folder"))
            QSKIP("Windows writes into a folder marked read-only");
#endif
        makeUnwritable(setup);
        const std::optional<std::string> before = keptBytes();
        MessageBoxAnswer none(QMessageBox::Ok);
        {
            auto form = openSelection();
            QSignalSpy requested(form.get(), &GroupSelectionScreen::acceptRequested);
            form->findChild<QPushButton*>(QStringLiteral("acceptButton"))->click();
            QCOMPARE(requested.count(), 1);
        }
        {
            m_selection = TestSelection{"Alfa", 3}; // fewer than the group has: nothing to say
            auto form = openTest();
            QTest::mouseClick(Child<QCheckBox>(form.get(), QStringLiteral("twoColumnsCheck")),
                              Qt::LeftButton);
            Child<QPushButton>(form.get(), QStringLiteral("buildButton"))->click();
            Child<QPushButton>(form.get(), QStringLiteral("documentButton"))->click();
            QCOMPARE(m_recorded.documentsStarted, 1);
            QVERIFY(!m_recorded.operations.lines().empty());
        }
        QVERIFY2(!none.seen, qPrintable(none.text));
        // Nothing was written: the next start has what the folder held.
        QCOMPARE(keptBytes(), before);
    }
};

int RunRememberedChoicesTests(int argc, char** argv) {
    RememberedChoicesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "remembered_choices_test.moc"
