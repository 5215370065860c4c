#include "app/centre_on_screen.h"
#include "app/program_arguments.h"
#include "app/qt_translations.h"
#include "app/screenshot_tour.h"
#include "app/sound_cue.h"
#ifndef _WIN32
#include "app/x11_window_watch.h"
#endif
#include "bank/program_folder.h"
#include "bank/test_selection.h"
#include "document/wordprocessor/desktop_handoff.h"
#include "document/wordprocessor/word_application.h"
#include "screens/message_boxes.h"
#include "screens/pictures.h"
#include "screens/program_screens.h"
#include "screens/program_style.h"
#include "screens/start_screen.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

namespace {

// Ends the event loop once the start screen has been painted for the first time; for timing
// the program's start-up only.
class QuitWhenShown final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_quitting) {
            m_quitting = true;
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_quitting = false;
};

/// The arguments Qt left, as UTF-8 on Windows and as the bytes given elsewhere, so that a folder
/// name reaches its folder whatever its characters.
std::vector<std::string> remainingArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    const QStringList given = QCoreApplication::arguments();
    for (qsizetype i = 1; i < given.size(); ++i)
        arguments.push_back(given[i].toStdString());
#else
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
#endif
    return arguments;
}

int printHelp() {
    const std::string_view help = ProgramHelpText();
    std::fwrite(help.data(), 1, help.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The help is printed before Qt starts, so that it needs no display.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h")
            return printHelp();

    QApplication app(argc, argv);
    // Ties the windows to the launcher (its icon, the task bar) on Wayland desktops.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvane.Quorvane"));
    const std::vector<std::string> given = remainingArguments(argc, argv);
    const std::vector<std::string_view> arguments(given.begin(), given.end());
    const ParsedProgramArguments parsed = ParseProgramArguments(arguments);
    if (std::holds_alternative<ProgramHelpRequested>(parsed))
        return printHelp();
    if (const auto* error = std::get_if<ProgramArgumentError>(&parsed)) {
        std::fprintf(stderr, "quorvane: %s (véase --help)\n", error->message.c_str());
        return 2;
    }
    const std::optional<std::filesystem::path>& explicitFolder =
        std::get<ProgramArguments>(parsed).programFolder;
    if (std::error_code ec; explicitFolder && !std::filesystem::is_directory(*explicitFolder, ec)) {
        std::fprintf(stderr, "quorvane: la carpeta del programa «%s» no existe\n",
                     Utf8FromPath(*explicitFolder).c_str());
        return 2;
    }

    // The classic look: faces painted flat in their own colours, as the screens are drawn.
    if (QStyle* style = screens::CreateProgramStyle())
        QApplication::setStyle(style);
    QApplication::setWindowIcon(screens::ProgramIcon());
    InstallQtTranslations(app, QLocale::system());
    // A document that no desktop program could take is kept in the documents folder; say where.
    // On an X11 desktop a word processor that starts must also show its window.
    wordprocessor::WindowWatchMaker watchWindows;
#ifndef _WIN32
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        watchWindows = DesktopWindowWatch();
#endif
    wordprocessor::RegisterAsWordApplication(
        [](const std::vector<std::filesystem::path>& kept) {
            screens::ShowKeptDocuments(QApplication::activeWindow(), kept);
        },
        watchWindows);

    const ProgramFolder folder = ProgramFolder::locate(explicitFolder);
    TestSelection selection;
    SoundCue soundCue(folder);

    ScreenServices services;
    services.soundCue = [&soundCue](std::string_view name) { soundCue.play(name); };
    services.centreOnScreen = [](QWidget& window, int offset) { CentreOnScreen(window, offset); };
    // Ending stops the run at once: no window's close handling runs on the way out.
    services.endProgram = [] { QCoreApplication::exit(0); };

    ProgramScreens screens(folder, selection, std::move(services));
    screens.start();
    // Folders that earlier runs' documents were handed over in, once the start screen is up.
    QTimer::singleShot(0, [] { wordprocessor::RemoveStaleTemporaryFolders(); });

    QuitWhenShown quitWhenShown;
    if (qEnvironmentVariableIntValue("QUORVANE_QUIT_WHEN_SHOWN") == 1 && screens.startScreen())
        screens.startScreen()->installEventFilter(&quitWhenShown);
    const QString tourFolder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    if (!tourFolder.isEmpty())
        RunScreenshotTour(screens, tourFolder);

    return app.exec();
}
