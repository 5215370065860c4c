#include "app/centre_on_screen.h"
#include "app/qt_translations.h"
#include "app/screenshot_tour.h"
#include "app/sound_cue.h"
#include "bank/program_folder.h"
#include "bank/test_selection.h"
#include "document/wordprocessor/word_application.h"
#include "screens/pictures.h"
#include "screens/program_screens.h"
#include "screens/start_screen.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QStyleFactory>
#include <QTimer>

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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The classic look: faces painted flat in their own colours, as the screens are drawn.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    QApplication::setWindowIcon(screens::ProgramIcon());
    InstallQtTranslations(app, QLocale::system());
    wordprocessor::RegisterAsWordApplication();

    const ProgramFolder folder = ProgramFolder::ofRunningExecutable();
    TestSelection selection;
    SoundCue soundCue(folder);

    ScreenServices services;
    services.soundCue = [&soundCue](std::string_view name) { soundCue.play(name); };
    services.centreOnScreen = [](QWidget& window, int offset) { CentreOnScreen(window, offset); };
    // Ending stops the run at once: no window's close handling runs on the way out.
    services.endProgram = [] { QCoreApplication::exit(0); };

    ProgramScreens screens(folder, selection, std::move(services));
    screens.start();

    QuitWhenShown quitWhenShown;
    if (qEnvironmentVariableIntValue("QUORVANE_QUIT_WHEN_SHOWN") == 1 && screens.startScreen())
        screens.startScreen()->installEventFilter(&quitWhenShown);
    const QString tourFolder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    if (!tourFolder.isEmpty())
        RunScreenshotTour(screens, tourFolder);

    return app.exec();
}
