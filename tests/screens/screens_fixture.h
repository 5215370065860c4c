#pragma once

#include "bank/program_folder.h"
#include "support/recording_document_operations.h"
#include "screens/screen_services.h"
#include "support/test_files.h"

#include <QMessageBox>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QWidget;

/// A program folder in a temporary directory: the groups "Alfa" (five questions of three
/// answers, "Pregunta 1" to "Pregunta 5") and "Beta" (one question), the count list
/// 3, 5, 7.5, 6.5, "10 preguntas" and an empty entry, and saved settings for rows 0, 3 and 4.
class ProgramFolderFixture {
public:
    ProgramFolderFixture();

    ProgramFolder folder() const { return ProgramFolder(m_root); }

    /// Adds the group `name` of `questions` question files of three answers, "Pregunta 1" and
    /// "Respuesta 1A" on.
    void addGroup(const std::string& name, int questions);
    const std::filesystem::path& root() const { return m_root; }

private:
    QTemporaryDir m_dir;
    std::filesystem::path m_root;
};

/// Services that record what the screens ask for: cues, centring, the end of the program, and
/// the document operations of every press of the Word button. The generator is seeded
/// with a fixed number.
class RecordedServices {
public:
    ScreenServices services();

    struct Centring {
        QString window;
        int offset = 0;
        bool wasVisible = false;
    };

    std::vector<std::string> cues;
    std::vector<Centring> centred;
    int endCalls = 0;
    int documentsStarted = 0;
    RecordingDocumentOperations operations; // every press's operations, one after another
};

/// Answers the next message box that opens with `answer`, after noting what it shows.
class MessageBoxAnswer final : public QObject {
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton answer);

    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QStringList buttonTexts;

private:
    void look();

    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

/// A rectangle in twips as the screens place it, in pixels.
QRect PixelsOf(int left, int top, int width, int height);

class TestScreen;
struct TestSelection;

/// A test screen loaded for `selection` and shown; the caller waits for it to be active.
std::unique_ptr<TestScreen> OpenTestScreen(const ProgramFolder& folder, TestSelection& selection,
                                           RecordedServices& recorded);

/// Turns the mouse wheel by `eighths` of a degree (120 a notch; positive away from the user)
/// over the middle of `widget`, as the window system does: to the widget under the pointer,
/// handed on to its parents until one takes it.
void TurnWheelOver(QWidget* widget, int eighths);

/// The child of `window` named `name` (a control name such as "fontBox_4").
template <typename Control> Control* Child(const QWidget* window, const QString& name) {
    return window->template findChild<Control*>(name);
}
