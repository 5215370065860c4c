// The bad-input cases through the real windows on the offscreen platform: the selection screen
// lists odd group names exactly and copes with a missing bank; the test screen builds, shows
// and sends to the document binary, empty, CR-only, huge and unreadable question files; a
// "GUARDAR" that cannot save says so with the file's name and leaves every file as it was.
// Nothing is ever written into the bank.
#include "hardening_fixture.h"

#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "bank/random_source.h"
#include "bank/test_selection.h"
#include "screens/group_selection_screen.h"
#include "screens/program_style.h"
#include "screens/question_view.h"
#include "screens/screen_services.h"
#include "screens/test_screen.h"
#include "support/forwarding_document_operations.h"
#include "support/recording_document_operations.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace fs = std::filesystem;
using namespace hardening;

namespace {

const std::string OddGroup =
    "Examen \"final\" & <repaso> de la se\xC3\xB1ora N\xC3\xBA\xC3\xB1\x65z";
const std::string OddQuestion = "¿Qué es <w:t> & \"&amp;\" ']]>'?";

std::string QuestionFile(const std::string& question, int answers) {
    std::string text = "ID\r\n\r\n" + question + "\r\n";
    for (int k = 1; k <= answers; ++k)
        text += "Respuesta " + std::to_string(k) + "\r\n";
    return text;
}

/// A program folder holding every kind of bad question file, and the usual settings.
void MakeBadBank(const fs::path& root) {
    const fs::path bank = root / "Preguntas";
    std::string everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += static_cast<char>(b);
    WriteFile(bank / "Raros" / "binario.bin", everyByte + everyByte);
    WriteFile(bank / "Raros" / "vacio.txt", "");
    WriteFile(bank / "Raros" / "retornos.txt", std::string(5, '\r'));
    WriteFile(bank / "Raros" / "cerrada.txt", QuestionFile("Pregunta cerrada", 2));
    fs::permissions(bank / "Raros" / "cerrada.txt", fs::perms::none);
    WriteFile(bank / "Raros" / "normal.txt", QuestionFile("Pregunta normal", 3));
    WriteFile(bank / "Largo" / "larga.txt", QuestionFile("Pregunta larga", 100000));
    WriteFile(bank / fs::path(OddGroup) / "pregunta \"1\" & <b>.txt",
              "ID\r\n\r\n" + OddQuestion + "\r\na < b\r\nc > d & e\r\n");

    const fs::path config = root / "datos configuracion";
    WriteFile(config / "titulo1.txt", "Examen\r\nArial\r\n16\r\n");
    WriteFile(config / "preguntas.txt", "Liberation Serif\r\n12\r\n");
    WriteFile(config / "respuestas.txt", "Liberation Serif\r\n11\r\n");
    WriteFile(config / "numeropreguntas.txt", "32767\r\n10\r\n");
}

/// Answers with OK the notice that the next click opens, noting its caption and text.
class NoticeWatch final : public QObject {
public:
    NoticeWatch() {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_timer.stop();
            seen = true;
            title = box->windowTitle();
            text = box->text();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        });
        m_timer.start();
    }
    bool seen = false;
    QString title;
    QString text;

private:
    QTimer m_timer;
};

QString Qt8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

class BadInputScreensTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchFolder> m_scratch;
    fs::path m_root;
    RecordingDocumentOperations m_operations;
    TestSelection m_selection;

    ScreenServices services() {
        ScreenServices s;
        s.createDocumentOperations = [this]() -> std::unique_ptr<DocumentOperations> {
            return std::make_unique<ForwardingDocumentOperations>(m_operations);
        };
        s.createRandomSource = [] { return std::make_unique<EngineRandomSource>(7u); };
        return s;
    }

    std::unique_ptr<TestScreen> openTestScreen(const std::string& group) {
        m_selection = TestSelection{group, 32767};
        auto form = std::make_unique<TestScreen>(ProgramFolder(m_root), m_selection, services());
        form->load();
        form->show();
        return form;
    }

    static QPushButton* button(QWidget* window, const QString& name) {
        return window->findChild<QPushButton*>(name);
    }

    static int rows(QWidget* window) { return window->findChild<QuestionView*>()->rowCount(); }

private slots:
    void init() {
        m_scratch = std::make_unique<ScratchFolder>();
        m_root = m_scratch->path() / "programa";
        m_operations.clear();
        m_selection = TestSelection();
    }
    void cleanup() { m_scratch.reset(); }

    void selectionScreenListsOddGroupNamesExactly() {
        MakeBadBank(m_root);
        const Snapshot before = Snapshot::of(m_root);
        GroupSelectionScreen form(ProgramFolder(m_root), m_selection, services());
        form.load();
        form.show();
        auto* list = form.findChild<QListWidget*>(QStringLiteral("groupList"));
        QVERIFY(list);
        QCOMPARE(list->count(), 3);
        // Each name as it stands, with its number of questions.
        QCOMPARE(list->item(0)->text(), Qt8(OddGroup) + QStringLiteral(" (1)"));
        QCOMPARE(m_selection.SelectedGroup, OddGroup);
        list->setCurrentRow(2);
        QCOMPARE(m_selection.SelectedGroup, std::string("Raros"));
        QCOMPARE(m_selection.QuestionCount, std::int16_t(32767));
        QVERIFY(Snapshot::of(m_root) == before);
    }

    void missingBankGivesAnEmptyListAndAnEmptyTest() {
        WriteFile(m_root / "datos configuracion" / "numeropreguntas.txt", "5\r\n");
        const Snapshot before = Snapshot::of(m_root);
        GroupSelectionScreen selection(ProgramFolder(m_root), m_selection, services());
        selection.load();
        selection.show();
        QCOMPARE(selection.findChild<QListWidget*>(QStringLiteral("groupList"))->count(), 0);
        QCOMPARE(m_selection.SelectedGroup, std::string());
        {
            // "ACEPTAR" says where the bank was looked for instead of opening an empty test.
            NoticeWatch notice;
            selection.findChild<QPushButton*>(QStringLiteral("acceptButton"))->click();
            QVERIFY(notice.seen);
            QVERIFY2(notice.text.contains(QStringLiteral("Preguntas")), qPrintable(notice.text));
        }

        // A test screen opened all the same builds an empty test, says so, and makes no
        // document of it.
        auto test = openTestScreen(m_selection.SelectedGroup);
        {
            NoticeWatch notice;
            button(test.get(), QStringLiteral("buildButton"))->click();
            QVERIFY(notice.seen);
        }
        QCOMPARE(rows(test.get()), 0);
        QVERIFY(test->TestBuilt());
        {
            NoticeWatch notice;
            button(test.get(), QStringLiteral("documentButton"))->click();
            QVERIFY(notice.seen);
        }
        QVERIFY(m_operations.lines().empty());
        QVERIFY(Snapshot::of(m_root) == before);
    }

    void testScreenBuildsAndSendsBadFiles_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("mostAnswers");
        QTest::addColumn<QString>("typed");
        QTest::newRow("binary, empty, CRs, unreadable") << "Raros" << 5 << 3 << "Pregunta normal";
        QTest::newRow("100,000 answer lines") << "Largo" << 1 << 26 << "Respuesta 26";
        QTest::newRow("odd names") << Qt8(OddGroup) << 1 << 2 << Qt8(OddQuestion);
    }

    void testScreenBuildsAndSendsBadFiles() {
        QFETCH(QString, group);
        QFETCH(int, rowCount);
        QFETCH(int, mostAnswers);
        QFETCH(QString, typed);
        // The closed file is left out of the test where its rights keep it closed.
        if (group == QStringLiteral("Raros") && !RunningAsRoot())
            --rowCount;
        MakeBadBank(m_root);
        const Snapshot before = Snapshot::of(m_root);

        auto test = openTestScreen(group.toStdString());
        {
            // Fewer than the 32767 asked, and the files that are odd, are said.
            NoticeWatch notice;
            button(test.get(), QStringLiteral("buildButton"))->click();
            QVERIFY(notice.seen);
        }
        QCOMPARE(rows(test.get()), rowCount);
        int most = 0;
        for (int i = 1; i <= rowCount; ++i)
            most = std::max(
                most, test->findChild<QComboBox*>(QStringLiteral("answerList_%1").arg(i))->count());
        QCOMPARE(most, mostAnswers);

        button(test.get(), QStringLiteral("documentButton"))->click();
        QVERIFY(!m_operations.lines().empty());
        QCOMPARE(m_operations.lines().back(), std::string("ReleaseApplication()"));
        // Texts stand in the recording as quoted there, without the quotes around them.
        std::string part = RecordingDocumentOperations::quoted(typed.toStdString());
        part = part.substr(1, part.size() - 2);
        bool found = false;
        for (const std::string& line : m_operations.lines())
            found = found || line.find(part) != std::string::npos;
        QVERIFY2(found, qPrintable(typed));
        // Only the last test's choices (and their folder's time) are written, for the next start.
        Snapshot after = Snapshot::of(m_root);
        const std::string kept = "datos configuracion/ultima-prueba.txt";
        QVERIFY(after.entries.count(kept) == 1 && !before.entries.count(kept));
        for (const std::string& entry : {kept, std::string("datos configuracion")})
            after.entries.erase(entry);
        Snapshot untouched = before;
        untouched.entries.erase("datos configuracion");
        QVERIFY2(after == untouched, untouched.differences(after).c_str());
    }

    void failedSaveSaysSoWithTheFileAndKeepsEveryFile_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("settings file is a folder") << "folder" << 0 << "titulo1.txt";
        QTest::newRow("no configuration folder") << "missing" << 1 << "titulo2.txt";
        QTest::newRow("read-only configuration folder") << "read-only" << 3 << "preguntas.txt";
    }

    void failedSaveSaysSoWithTheFileAndKeepsEveryFile() {
        QFETCH(QString, setup);
        QFETCH(int, row);
        QFETCH(QString, fileName);
        MakeBadBank(m_root);
        const fs::path config = m_root / "datos configuracion";
        if (setup == QStringLiteral("folder")) {
            fs::remove(config / "titulo1.txt");
            WriteFile(config / "titulo1.txt" / "dentro.txt", "no es un fichero\r\n");
        } else if (setup == QStringLiteral("missing")) {
            fs::remove_all(config);
        } else {
            if (RunningAsRoot())
                QSKIP("run as root: a read-only folder takes the save");
            fs::permissions(config, fs::perms::owner_read | fs::perms::owner_exec);
        }
        const Snapshot before = Snapshot::of(m_root);

        auto test = openTestScreen("Raros");
        const QString saveButton = QStringLiteral("saveButton_%1").arg(row);
        NoticeWatch notice;
        button(test.get(), saveButton)->click();
        QVERIFY(notice.seen);
        QCOMPARE(notice.title, QStringLiteral("Quorvane"));
        QVERIFY2(notice.text.contains(fileName), qPrintable(notice.text));
        QVERIFY(Snapshot::of(m_root) == before);
        // The screen goes on: a build still works after the notice.
        NoticeWatch shortTest;
        button(test.get(), QStringLiteral("buildButton"))->click();
        QVERIFY(shortTest.seen);
        QCOMPARE(rows(test.get()), RunningAsRoot() ? 5 : 4);
    }

    void saveBesideAFolderSettingsFileWritesOnlyItsOwnFile() {
        MakeBadBank(m_root);
        const fs::path config = m_root / "datos configuracion";
        fs::remove(config / "titulo1.txt");
        WriteFile(config / "titulo1.txt" / "dentro.txt", "no es un fichero\r\n");
        Snapshot before = Snapshot::of(m_root);

        auto test = openTestScreen("Raros");
        NoticeWatch notice;
        button(test.get(), QStringLiteral("saveButton_3"))->click();
        QVERIFY(!notice.seen);
        Snapshot after = Snapshot::of(m_root);
        const std::string saved = "datos configuracion/preguntas.txt";
        QCOMPARE(after.entries[saved].bytes,
                 std::optional<std::string>("Liberation Serif\r\n12\r\n"));
        // Only that file (and its folder's time) changed.
        after.entries.erase(saved);
        before.entries.erase(saved);
        after.entries.erase("datos configuracion");
        before.entries.erase("datos configuracion");
        QVERIFY2(after == before, before.differences(after).c_str());
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(screens::CreateProgramStyle());
    BadInputScreensTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "bad_input_screens_test.moc"
