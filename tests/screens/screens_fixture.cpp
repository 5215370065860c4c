#include "screens_fixture.h"

#include "bank/random_source.h"
#include "screens/test_screen.h"
#include "support/forwarding_document_operations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace fs = std::filesystem;

ProgramFolderFixture::ProgramFolderFixture() : m_root(m_dir.path().toStdString()) {
    const fs::path bank = m_root / "Preguntas";
    addGroup("Alfa", 5);
    WriteFile(bank / "Beta" / "b1.txt", "id\r\n\r\nPregunta beta\r\nSi\r\nNo\r\n");

    const fs::path configuration = m_root / "datos configuracion";
    WriteFile(configuration / "numeropreguntas.txt",
              "3\r\n5\r\n7.5\r\n6.5\r\n10 preguntas\r\n\r\n");
    WriteFile(configuration / "titulo1.txt", "Examen final\r\nArial\r\n16\r\n");
    WriteFile(configuration / "posiblestitulo1.txt", "Examen final\r\nControl\r\n");
    WriteFile(configuration / "preguntas.txt", "Times New Roman\r\n12\r\n");
    WriteFile(configuration / "respuestas.txt", "Arial\r\n11\r\n");
}

void ProgramFolderFixture::addGroup(const std::string& name, int questions) {
    for (int k = 1; k <= questions; ++k) {
        const std::string n = std::to_string(k);
        WriteFile(m_root / "Preguntas" / name / ("p" + n + ".txt"),
                  "id\r\n\r\nPregunta " + n + "\r\nRespuesta " + n + "A\r\nRespuesta " + n +
                      "B\r\nRespuesta " + n + "C\r\n");
    }
}

ScreenServices RecordedServices::services() {
    ScreenServices services;
    services.soundCue = [this](std::string_view name) { cues.emplace_back(name); };
    services.centreOnScreen = [this](QWidget& window, int offset) {
        centred.push_back({window.objectName(), offset, window.isVisible()});
    };
    services.endProgram = [this] { ++endCalls; };
    services.createDocumentOperations = [this]() -> std::unique_ptr<DocumentOperations> {
        ++documentsStarted;
        return std::make_unique<ForwardingDocumentOperations>(operations);
    };
    services.createRandomSource = [] { return std::make_unique<EngineRandomSource>(20071201u); };
    return services;
}

MessageBoxAnswer::MessageBoxAnswer(QMessageBox::StandardButton answer) : m_answer(answer) {
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxAnswer::look);
    m_timer.start();
}

void MessageBoxAnswer::look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    m_timer.stop();
    seen = true;
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    for (QAbstractButton* button : box->buttons()) {
        buttons.append(box->standardButton(button));
        buttonTexts.append(button->text());
    }
    if (box->defaultButton())
        defaultButton = box->standardButton(box->defaultButton());
    if (QAbstractButton* button = box->button(m_answer))
        button->click();
}

QRect PixelsOf(int left, int top, int width, int height) {
    // 15 twips a pixel; every place of the screens is a whole number of pixels.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

void TurnWheelOver(QWidget* widget, int eighths) {
    QWidget* window = widget->window();
    const QPoint point = widget->mapTo(window, widget->rect().center());
    QWidget* target = window->childAt(point);
    if (!target)
        target = window;
    QWheelEvent event(target->mapFrom(window, QPointF(point)), window->mapToGlobal(QPointF(point)),
                      QPoint(), QPoint(0, eighths), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // Only the window system's own wheel events go on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Sent as QTest sends its keys: straight to notify, which would clear the mark otherwise.
    QApplication::instance()->notify(target, &event);
}

std::unique_ptr<TestScreen> OpenTestScreen(const ProgramFolder& folder, TestSelection& selection,
                                           RecordedServices& recorded) {
    auto form = std::make_unique<TestScreen>(folder, selection, recorded.services());
    form->load();
    form->show();
    form->activateWindow();
    return form;
}
