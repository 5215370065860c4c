#include "app/screenshot_tour.h"

#include "screens/group_selection_screen.h"
#include "screens/program_screens.h"
#include "screens/start_screen.h"
#include "screens/test_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Time for the window system to map and paint a window before its picture is taken.
constexpr int settleMilliseconds = 400;

void save(QWidget* window, const QString& folder, const QString& name) {
    if (window)
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The whole screen, with the window manager's title bars and frames.
void saveScreen(const QString& folder, const QString& name) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

void click(QWidget* window, const char* button) {
    if (!window)
        return;
    if (auto* found = window->findChild<QPushButton*>(QString::fromLatin1(button)))
        found->click();
}

void hover(QWidget* window, const char* labelName) {
    auto* label = window ? window->findChild<QLabel*>(QString::fromLatin1(labelName)) : nullptr;
    if (!label)
        return;
    const QPointF inside(label->width() / 2.0, label->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, inside, label->mapToGlobal(inside), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
}

// Answers the message box that the next step opens, after taking its picture.
void answerNextMessageBox(const QString& folder, const QString& name) {
    QTimer::singleShot(settleMilliseconds, [folder, name] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            save(box, folder, name);
            box->reject();
        }
    });
}

} // namespace

void RunScreenshotTour(ProgramScreens& screens, const QString& folder) {
    QDir().mkpath(folder);
    using Step = std::function<void()>;
    auto steps = std::make_shared<std::vector<Step>>(std::vector<Step>{
        [&screens, folder] { save(screens.startScreen(), folder, QStringLiteral("1-start")); },
        [&screens, folder] {
            hover(screens.startScreen(), "label_1");
            save(screens.startScreen(), folder, QStringLiteral("2-start-hover"));
            click(screens.startScreen(), "continueButton");
        },
        [&screens, folder] {
            save(screens.groupSelectionScreen(), folder, QStringLiteral("3-selection"));
            click(screens.groupSelectionScreen(), "acceptButton");
        },
        [&screens, folder] {
            save(screens.testScreen(), folder, QStringLiteral("4-test"));
            click(screens.testScreen(), "buildButton");
        },
        [&screens, folder] {
            save(screens.testScreen(), folder, QStringLiteral("5-test-built"));
            saveScreen(folder, QStringLiteral("5b-desktop"));
            click(screens.testScreen(), "saveButton_0");
            // The first question in its editor, the second one's answers with the focus.
            if (auto* question =
                    screens.testScreen()->findChild<QWidget*>(QStringLiteral("questionBox_1")))
                question->setFocus(Qt::MouseFocusReason);
            if (auto* answers =
                    screens.testScreen()->findChild<QComboBox*>(QStringLiteral("answerList_2")))
                answers->setFocus(Qt::TabFocusReason);
        },
        [&screens, folder] {
            save(screens.testScreen(), folder, QStringLiteral("6-test-focus"));
            answerNextMessageBox(folder, QStringLiteral("7-exit-question"));
            click(screens.testScreen(), "exitButton");
        },
        [&screens] {
            // By the keyboard: the test a page further, the focus on the document button.
            QWidget* test = screens.testScreen();
            if (auto* view = test->findChild<QWidget*>(QStringLiteral("questionView"))) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
                QApplication::sendEvent(view, &key);
            }
            if (auto* button = test->findChild<QWidget*>(QStringLiteral("documentButton")))
                button->setFocus(Qt::TabFocusReason);
        },
        [&screens, folder] {
            save(screens.testScreen(), folder, QStringLiteral("7b-test-keyboard"));
        },
        [&screens] {
            // Back to the selection: a test of two parts, Historia then Geografía.
            click(screens.testScreen(), "changeGroupButton");
            QWidget* selection = screens.groupSelectionScreen();
            auto* groups = selection->findChild<QListWidget*>(QStringLiteral("groupList"));
            for (const char* group : {"Historia", "Geografía"}) {
                const QList<QListWidgetItem*> found = groups->findItems(
                    QString::fromUtf8(group) + QLatin1Char(' '), Qt::MatchStartsWith);
                if (!found.isEmpty())
                    groups->setCurrentItem(found.front());
                click(selection, "addPartButton");
            }
        },
        [&screens, folder] {
            save(screens.groupSelectionScreen(), folder, QStringLiteral("8-selection-parts"));
            click(screens.groupSelectionScreen(), "acceptButton");
        },
        [&screens] {
            click(screens.testScreen(), "buildButton");
            // From the top, where the first part's heading stands (a build keeps the scroll).
            if (auto* view =
                    screens.testScreen()->findChild<QWidget*>(QStringLiteral("questionView"))) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
                QApplication::sendEvent(view, &key);
            }
        },
        [&screens, folder] { save(screens.testScreen(), folder, QStringLiteral("9-test-parts")); },
        [] { QCoreApplication::exit(0); },
    });
    // One step after another, each once the window system has shown the last one's result.
    // The pending timer keeps the chain alive; the chain holds itself only weakly, so that it
    // is freed after the last step.
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [steps, weakNext = std::weak_ptr(next)](std::size_t i) {
        if (i >= steps->size())
            return;
        QTimer::singleShot(settleMilliseconds, [steps, next = weakNext.lock(), i] {
            (*steps)[i]();
            (*next)(i + 1);
        });
    };
    (*next)(0);
}
