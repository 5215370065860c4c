#include "screen_tests.h"
#include "screens_fixture.h"

#include "app/centre_on_screen.h"
#include "app/program_arguments.h"
#include "app/qt_translations.h"
#include "app/sound_cue.h"
#include "screens/message_boxes.h"
#ifndef _WIN32
#include "app/x11_window_watch.h"

#include <xcb/xcb.h>
#endif

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <optional>

namespace {

// A short, valid WAV file: 16-bit mono PCM at 8 kHz, `samples` samples of silence.
std::string wavBytes(int samples) {
    auto le32 = [](std::uint32_t v) {
        return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                           char((v >> 24) & 0xff)};
    };
    auto le16 = [](std::uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; };
    const std::uint32_t data = std::uint32_t(samples) * 2;
    return "RIFF" + le32(36 + data) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) +
           le32(16000) + le16(2) + le16(16) + "data" + le32(data) + std::string(data, '\0');
}

} // namespace

class AppTest final : public QObject {
    Q_OBJECT

private slots:
    void centreOnScreenInTwips_data() {
        QTest::addColumn<double>("screenWidth");
        QTest::addColumn<double>("screenHeight");
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<double>("windowHeight");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("even differences")
            << 12000.0 << 9000.0 << 7000.0 << 5000.0 << 0 << 2500 << 2000;
        QTest::newRow("odd differences halve toward zero")
            << 12000.0 << 9000.0 << 7365.0 << 7395.0 << 0 << 2317 << 802;
        QTest::newRow("offset above the middle")
            << 12000.0 << 9000.0 << 11415.0 << 8490.0 << 200 << 292 << 55;
        QTest::newRow("a half rounds down to even") << 1000.5 << 0.0 << 0.0 << 0.0 << 0 << 500 << 0;
        QTest::newRow("a half rounds up to even") << 1001.5 << 0.0 << 0.0 << 0.0 << 0 << 501 << 0;
        QTest::newRow("more than a half rounds up") << 1000.6 << 0.0 << 0.0 << 0.0 << 0 << 500 << 0;
        QTest::newRow("1001.6 rounds to 1002") << 1001.6 << 0.0 << 0.0 << 0.0 << 0 << 501 << 0;
        QTest::newRow("larger window: negative, toward zero")
            << 6000.0 << 4000.0 << 7365.0 << 7395.0 << 0 << -682 << -1697;
        QTest::newRow("negative with the offset")
            << 6000.0 << 4000.0 << 7365.0 << 7395.0 << 200 << -682 << -1897;
        QTest::newRow("-2.5 rounds to -2") << 0.0 << 0.0 << 2.5 << 0.0 << 0 << -1 << 0;
        QTest::newRow("-3.5 rounds to -4") << 0.0 << 0.0 << 3.5 << 0.0 << 0 << -2 << 0;
    }
    void centreOnScreenInTwips() {
        QFETCH(double, screenWidth);
        QFETCH(double, screenHeight);
        QFETCH(double, windowWidth);
        QFETCH(double, windowHeight);
        QFETCH(int, offset);
        QFETCH(int, left);
        QFETCH(int, top);
        const ScreenPlace place =
            CentreOnScreen(screenWidth, screenHeight, windowWidth, windowHeight, offset);
        QCOMPARE(place.left, left);
        QCOMPARE(place.top, top);
    }

    void centreOnScreenMovesAWindowBeforeItIsShown() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        if (screen.size() != QSize(800, 800))
            QSKIP("the offscreen platform's screen is expected to be 800 x 800");
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window.setFixedSize(101, 51);
        // (12000 - 1515) \ 2 = 5242 twips, 349.5 pixels; (12000 - 765) \ 2 - 200 = 5417, 361.1.
        CentreOnScreen(window, 200);
        QCOMPARE(window.pos(), screen.topLeft() + QPoint(349, 361));
        // A window larger than the screen is kept on it: a fixed one by its top left corner,
        // one that can be resized made as large as the screen.
        window.setFixedSize(1000, 900);
        CentreOnScreen(window, 0);
        QCOMPARE(window.pos(), screen.topLeft());
        QWidget resizable(nullptr, Qt::Window | Qt::FramelessWindowHint);
        resizable.setMinimumSize(300, 200);
        resizable.resize(1000, 900);
        CentreOnScreen(resizable, 200);
        QCOMPARE(resizable.geometry(), screen);
        // Placed 200 twips above the middle only as far as the screen's top allows.
        resizable.resize(600, 790);
        CentreOnScreen(resizable, 200);
        QCOMPARE(resizable.geometry(), QRect(screen.topLeft() + QPoint(100, 0), QSize(600, 790)));
    }

    void soundCueBeepsForAMissingFileAndPlaysAPresentOneInTheBackground() {
        ProgramFolderFixture fixture;
        WriteFile(fixture.root() / "sonidos" / "LIST.WAV", wavBytes(4000));
        int beeps = 0;
        SoundCue cue(fixture.folder(), [&beeps] { ++beeps; });

        cue.play("CONTINUAR.WAV");
        QCOMPARE(beeps, 1);

        QElapsedTimer clock;
        clock.start();
        cue.play("LIST.WAV");
        cue.play("LIST.WAV"); // cuts the first short
        // Returns at once, with or without a sound device.
        QVERIFY(clock.elapsed() < 1000);
        QTest::qWait(100);
        QCOMPARE(beeps, 1);
    }

    void soundCueBeepsForAFileThatCannotBePlayed() {
        ProgramFolderFixture fixture;
        WriteFile(fixture.root() / "sonidos" / "LIST.WAV", "not a sound at all");
        int beeps = 0;
        SoundCue cue(fixture.folder(), [&beeps] { ++beeps; });
        cue.play("LIST.WAV");
        QTRY_COMPARE(beeps, 1);
    }

    void keptDocumentNoticeSaysWhereWithOkAlone() {
        const std::filesystem::path kept = "/home/profesora/Documentos/Examen-20261223-213005.docx";
        MessageBoxAnswer ok(QMessageBox::Ok);
        screens::ShowKeptDocuments(nullptr, {kept});
        QVERIFY(ok.seen);
        QCOMPARE(ok.title, QStringLiteral("Quorvane"));
        QCOMPARE(ok.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(ok.icon, QMessageBox::NoIcon);
        QVERIFY2(ok.text.endsWith(QStringLiteral("\n") + QString::fromStdString(kept.string())),
                 qPrintable(ok.text));
        QVERIFY(ok.text.contains(QStringLiteral("el examen")));
    }

    void messageBoxesUseQtsTranslationForTheSystemsLanguage() {
        QVERIFY(InstallQtTranslations(*qApp, QLocale(QLocale::Spanish, QLocale::Spain)));
        MessageBoxAnswer no(QMessageBox::No);
        QVERIFY(!screens::AskYesNo(nullptr, QStringLiteral("¿Quieres salir del programa?")));
        QVERIFY(no.seen);
        QCOMPARE(no.buttonTexts.size(), 2);
        QVERIFY(no.buttonTexts.contains(QStringLiteral("&Sí")));
        QVERIFY(no.buttonTexts.contains(QStringLiteral("&No")));
        // The other tests see the buttons as they were.
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QVERIFY(!InstallQtTranslations(*qApp, QLocale(QLocale::Zulu, QLocale::SouthAfrica)));
    }

    void programArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder"); // the folder taken, "(none)", "(help)" or "error: ..."
        const QString none = QStringLiteral("(none)");
        QTest::newRow("nothing") << QStringList{} << none;
        QTest::newRow("a folder") << QStringList{"--carpeta", "/srv/mi banco"} << "/srv/mi banco";
        QTest::newRow("a folder after =") << QStringList{"--carpeta=/srv/b"} << "/srv/b";
        QTest::newRow("the last one wins")
            << QStringList{"--carpeta", "/a", "--carpeta=/b"} << "/b";
        QTest::newRow("help") << QStringList{"--carpeta", "/a", "-h"} << "(help)";
        QTest::newRow("no folder after the option")
            << QStringList{"--carpeta"} << "error: falta el valor de la opción --carpeta";
        QTest::newRow("an empty folder")
            << QStringList{"--carpeta="} << "error: --carpeta necesita una carpeta";
        QTest::newRow("an unknown option")
            << QStringList{"--grupo", "Historia"} << "error: opción desconocida: --grupo";
        QTest::newRow("a stray argument")
            << QStringList{"Historia"} << "error: argumento de más: Historia";
    }

    void programArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        std::vector<std::string> bytes;
        for (const QString& argument : arguments)
            bytes.push_back(argument.toStdString());
        const std::vector<std::string_view> views(bytes.begin(), bytes.end());
        const ParsedProgramArguments parsed = ParseProgramArguments(views);
        QString seen;
        if (std::holds_alternative<ProgramHelpRequested>(parsed))
            seen = QStringLiteral("(help)");
        else if (const auto* error = std::get_if<ProgramArgumentError>(&parsed))
            seen = QStringLiteral("error: ") + QString::fromStdString(error->message);
        else if (const auto& given = std::get<ProgramArguments>(parsed).programFolder)
            seen = QString::fromStdString(given->string());
        else
            seen = QStringLiteral("(none)");
        QCOMPARE(seen, folder);
    }

#ifndef _WIN32
    void theWaitForTheWordProcessorsWindowShowsTheBusyCursor() {
        // A watch that says what cursor the screens showed while it waited.
        struct Seen final : wordprocessor::WindowWatch {
            explicit Seen(std::optional<Qt::CursorShape>& shape) : m_shape(shape) {}
            bool newWindowWithin(std::chrono::milliseconds) override {
                const QCursor* cursor = QApplication::overrideCursor();
                m_shape = cursor ? std::optional(cursor->shape()) : std::nullopt;
                return true;
            }
            std::optional<Qt::CursorShape>& m_shape;
        };
        std::optional<Qt::CursorShape> during;
        std::unique_ptr<wordprocessor::WindowWatch> watch =
            ShowingBusy(std::make_unique<Seen>(during));
        QVERIFY(watch->newWindowWithin(std::chrono::milliseconds(0)));
        QCOMPARE(during, std::optional(Qt::WaitCursor));
        // Afterwards the screens' own cursor again.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!ShowingBusy(nullptr));
    }

    void theScreensGoOnPaintingWhileTheWaitGoesOn() {
        // A watch whose window shows on its third look, that notes what the screens did meanwhile.
        struct Slow final : wordprocessor::WindowWatch {
            int looks = 0;
            bool shows = true;
            bool newWindowWithin(std::chrono::milliseconds) override {
                return shows && ++looks == 3;
            }
        };
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool timerRan = false;
        QTimer::singleShot(0, &window, [&] { timerRan = true; });
        auto slow = std::make_unique<Slow>();
        Slow* seen = slow.get();
        std::unique_ptr<wordprocessor::WindowWatch> watch = ShowingBusy(std::move(slow));
        QVERIFY(watch->newWindowWithin(std::chrono::seconds(20)));
        QCOMPARE(seen->looks, 3);
        // The screens' own events ran meanwhile (their paints and timers).
        QVERIFY(timerRan);
        // A window that never shows ends the wait when the patience does.
        seen->shows = false;
        QVERIFY(!watch->newWindowWithin(std::chrono::milliseconds(250)));
        QVERIFY(!QApplication::overrideCursor());
    }

    void x11WindowWatchSeesANewWindowButNoMenu_data() {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("the root's children, without a window manager") << false;
        QTest::newRow("the client list of a window manager") << true;
    }
    void x11WindowWatchSeesANewWindowButNoMenu() {
        QFETCH(bool, windowManager);
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            (windowManager && QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()))
            QSKIP("needs Xvfb and openbox (scripts/packages.sh)");
        // A display of its own, which tells its number once it is ready.
        QProcess server;
        server.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("640x480x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 10000);
        const std::string display = ":" + server.readLine().trimmed().toStdString();
        QProcess manager;
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        QVERIFY(!xcb_connection_has_error(connection));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        if (windowManager) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
            manager.setProcessEnvironment(environment);
            manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            QVERIFY(manager.waitForStarted());
            // Ready once it has put its client list on the root.
            const auto listed = [&] {
                const char name[] = "_NET_CLIENT_LIST";
                xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
                    connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
                bool there = false;
                if (atom && atom->atom != XCB_ATOM_NONE) {
                    xcb_get_property_reply_t* list = xcb_get_property_reply(
                        connection,
                        xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
                        nullptr);
                    there = list && list->type == XCB_ATOM_WINDOW;
                    std::free(list);
                }
                std::free(atom);
                return there;
            };
            QTRY_VERIFY_WITH_TIMEOUT(listed(), 10000);
        }
        const auto newWindow = [&](bool menu) {
            const xcb_window_t window = xcb_generate_id(connection);
            const std::uint32_t values[] = {menu ? 1u : 0u};
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 10, 10, 200, 100, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                              XCB_CW_OVERRIDE_REDIRECT, values);
            xcb_map_window(connection, window);
            xcb_flush(connection);
        };
        const auto patience = std::chrono::milliseconds(300);

        // Nothing new; then a menu, which is no window of a program.
        std::unique_ptr<wordprocessor::WindowWatch> watch = WatchX11Windows(display);
        QVERIFY(watch);
        QVERIFY(!watch->newWindowWithin(patience));
        newWindow(true);
        QVERIFY(!watch->newWindowWithin(patience));
        // A program's window, seen as soon as it shows.
        newWindow(false);
        QVERIFY(watch->newWindowWithin(std::chrono::seconds(10)));
        // Once there, it is no new window for a later watch.
        watch = WatchX11Windows(display);
        QVERIFY(!watch->newWindowWithin(patience));

        xcb_disconnect(connection);
        if (windowManager) {
            manager.terminate();
            manager.waitForFinished();
        }
        server.terminate();
        QVERIFY(server.waitForFinished());
        // The display gone, there is nothing to watch.
        QVERIFY(!WatchX11Windows(display));
    }
#endif
};

int RunAppTests(int argc, char** argv) {
    AppTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "app_test.moc"
