// A teacher's walk through the screens to the document, with the word processor reached by member
// name as the program reaches it: the start screen, CONTINUAR, a group and a count, ACEPTAR,
// Inicio, a question's text edited, the document button. The record of every member reached
// must equal fixtures/document_walk_automation.txt, on Linux through a recording automation
// object and on Windows through COM, against the stand-in "Word.Application" of tests/windows
// registered in the test's own Wine prefix. On Windows it runs on the windows platform on a
// virtual X display (tests/windows/run-on-desktop.sh); with QUORVANE_SCREENSHOTS set, a picture
// of each window is saved there as the walk goes.
#include "screens_fixture.h"

#include "bank/random_source.h"
#include "bank/test_selection.h"
#include "document/word_automation.h"
#include "screens/group_selection_screen.h"
#include "screens/program_screens.h"
#include "screens/question_text_box.h"
#include "screens/start_screen.h"
#include "screens/test_screen.h"
#include "support/recording_automation.h"
#include "support/test_files.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

Lines splitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

const fs::path RecordFile = fs::path(QUORVANE_FIXTURES_DIR) / "document_walk_automation.txt";

#ifdef _WIN32
// The stand-in's in-process server, registered as "Word.Application" for the walk.
class StandInWord {
public:
    StandInWord() : m_module(LoadLibraryW(fs::path(STAND_IN_DLL).c_str())) {
        fs::remove(log());
        registered = call("DllRegisterServer") == S_OK;
    }
    ~StandInWord() {
        call("DllUnregisterServer");
        if (m_module)
            FreeLibrary(m_module);
    }
    StandInWord(const StandInWord&) = delete;
    StandInWord& operator=(const StandInWord&) = delete;

    static fs::path log() { return fs::path(fs::path(STAND_IN_DLL).wstring() + L".log"); }
    bool registered = false;

private:
    HRESULT call(const char* function) const {
        using Entry = HRESULT(__stdcall*)();
        auto entry = m_module ? reinterpret_cast<Entry>(
                                    reinterpret_cast<void*>(GetProcAddress(m_module, function)))
                              : nullptr;
        return entry ? entry() : E_FAIL;
    }
    HMODULE m_module;
};
#endif

} // namespace

class DocumentWalkTest final : public QObject {
    Q_OBJECT

private slots:
    void fromTheStartScreenToTheDocument() {
        ProgramFolderFixture fixture;
        TestSelection selection;
        ScreenServices services;
        services.createRandomSource = [] {
            return std::make_unique<EngineRandomSource>(20071201u);
        };
#ifdef _WIN32
        // The program's own road: WordAutomation over "Word.Application", through COM.
        StandInWord standIn;
        QVERIFY(standIn.registered);
#else
        auto session = std::make_shared<AutomationSession>();
        services.createDocumentOperations = [session]() -> std::unique_ptr<DocumentOperations> {
            return std::make_unique<WordAutomation>(
                [session] { return std::make_shared<RecordingAutomationObject>(session, ""); });
        };
#endif
        ProgramScreens screens(fixture.folder(), selection, std::move(services));
        screens.start();

        StartScreen* start = screens.startScreen();
        QVERIFY(start && QTest::qWaitForWindowExposed(start));
        picture(start, "walk-1-start");
        QTest::mouseClick(Child<QPushButton>(start, QStringLiteral("continueButton")),
                          Qt::LeftButton);

        GroupSelectionScreen* choose = screens.groupSelectionScreen();
        QVERIFY(choose && QTest::qWaitForWindowExposed(choose));
        auto* groups = Child<QListWidget>(choose, QStringLiteral("groupList"));
        QVERIFY(groups && groups->count() == 2);
        groups->setCurrentRow(0);
        auto* counts = Child<QComboBox>(choose, QStringLiteral("countBox"));
        QVERIFY(counts);
        // From the first count, 3, to the next one, as with the arrow key.
        counts->setFocus(Qt::TabFocusReason);
        QTest::keyClick(counts, Qt::Key_Down);
        QCOMPARE(selection.QuestionCount, std::int16_t(5));
        picture(choose, "walk-2-selection");
        QTest::mouseClick(Child<QPushButton>(choose, QStringLiteral("acceptButton")),
                          Qt::LeftButton);

        TestScreen* test = screens.testScreen();
        QVERIFY(test && QTest::qWaitForWindowExposed(test));
        QTest::mouseClick(Child<QPushButton>(test, QStringLiteral("buildButton")), Qt::LeftButton);
        auto* question = Child<QuestionTextBox>(test, QStringLiteral("questionBox_2"));
        QVERIFY(question && question->isVisible());
        question->setText(QStringLiteral("¿Cambiada, con ñ y «comillas»?"));
        picture(test, "walk-3-test-edited");
        QTest::mouseClick(Child<QPushButton>(test, QStringLiteral("documentButton")),
                          Qt::LeftButton);

#ifdef _WIN32
        const Lines record = splitLines(ReadFile(StandInWord::log()));
#else
        const Lines record = session->log;
#endif
        QVERIFY(record.size() > 20);
        // QUORVANE_WRITE_FIXTURES=1 on Linux writes the record anew after a deliberate change.
        if (const char* write = std::getenv("QUORVANE_WRITE_FIXTURES"); write && *write == '1') {
            std::string text;
            for (const std::string& line : record)
                text += line + "\n";
            WriteFile(RecordFile, text);
        }
        const Lines expected = splitLines(ReadFile(RecordFile));
        QCOMPARE(record.size(), expected.size());
        for (std::size_t i = 0; i < record.size(); ++i)
            QVERIFY2(record[i] == expected[i],
                     qPrintable(QStringLiteral("line %1: %2 instead of %3")
                                    .arg(i + 1)
                                    .arg(QString::fromStdString(record[i]),
                                         QString::fromStdString(expected[i]))));
    }

private:
    // A picture of the window as the window system shows it, when asked for.
    static void picture(QWidget* window, const char* name) {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QTest::qWait(300);
        QDir().mkpath(folder);
        const QPixmap shown = window->screen()->grabWindow(window->winId());
        QVERIFY(!shown.isNull());
        QVERIFY(shown.save(QDir(folder).filePath(QString::fromLatin1(name) + ".png")));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    DocumentWalkTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "document_walk_test.moc"
