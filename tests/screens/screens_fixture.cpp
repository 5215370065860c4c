#include "screens_fixture.h"

#include "bank/random_source.h"
#include "screens/test_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <fstream>

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

ProgramFolderFixture::ProgramFolderFixture() : m_root(m_dir.path().toStdString()) {
    const fs::path bank = m_root / "Preguntas";
    for (int k = 1; k <= 5; ++k) {
        const std::string n = std::to_string(k);
        WriteBytes(bank / "Alfa" / ("p" + n + ".txt"),
                   "id\r\n\r\nPregunta " + n + "\r\nRespuesta " + n + "A\r\nRespuesta " + n +
                       "B\r\nRespuesta " + n + "C\r\n");
    }
    WriteBytes(bank / "Beta" / "b1.txt", "id\r\n\r\nPregunta beta\r\nSi\r\nNo\r\n");

    const fs::path configuration = m_root / "datos configuracion";
    WriteBytes(configuration / "numeropreguntas.txt",
               "3\r\n5\r\n7.5\r\n6.5\r\n10 preguntas\r\n\r\n");
    WriteBytes(configuration / "titulo1.txt", "Examen final\r\nArial\r\n16\r\n");
    WriteBytes(configuration / "posiblestitulo1.txt", "Examen final\r\nControl\r\n");
    WriteBytes(configuration / "preguntas.txt", "Times New Roman\r\n12\r\n");
    WriteBytes(configuration / "respuestas.txt", "Arial\r\n11\r\n");
}

namespace {

// Hands every operation on to the recording kept by the test.
class ForwardingOperations final : public DocumentOperations {
public:
    explicit ForwardingOperations(DocumentOperations& to) : m_to(to) {}
    void CreateApplication() override { m_to.CreateApplication(); }
    void AddDocument() override { m_to.AddDocument(); }
    void ShowApplication() override { m_to.ShowApplication(); }
    void SetColumnCount(std::int16_t count) override { m_to.SetColumnCount(count); }
    void SetLineBetweenColumns(bool on) override { m_to.SetLineBetweenColumns(on); }
    void SetLeftMargin(std::int16_t points) override { m_to.SetLeftMargin(points); }
    void SetRightMargin(std::int16_t points) override { m_to.SetRightMargin(points); }
    void SetTopMargin(std::int16_t points) override { m_to.SetTopMargin(points); }
    void SetBottomMargin(std::int16_t points) override { m_to.SetBottomMargin(points); }
    void SetSpaceAfter(std::int16_t points) override { m_to.SetSpaceAfter(points); }
    void SetLeftIndent(std::int16_t points) override { m_to.SetLeftIndent(points); }
    void SetBold(bool on) override { m_to.SetBold(on); }
    void SetFontName(const std::string& name) override { m_to.SetFontName(name); }
    void SetFontSize(const std::string& sizeText) override { m_to.SetFontSize(sizeText); }
    void TypeText(const std::string& text) override { m_to.TypeText(text); }
    void ReleaseApplication() override { m_to.ReleaseApplication(); }

private:
    DocumentOperations& m_to;
};

} // namespace

ScreenServices RecordedServices::services() {
    ScreenServices services;
    services.soundCue = [this](std::string_view name) { cues.emplace_back(name); };
    services.centreOnScreen = [this](QWidget& window, int offset) {
        centred.push_back({window.objectName(), offset, window.isVisible()});
    };
    services.endProgram = [this] { ++endCalls; };
    services.createDocumentOperations = [this]() -> std::unique_ptr<DocumentOperations> {
        ++documentsStarted;
        return std::make_unique<ForwardingOperations>(operations);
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

std::unique_ptr<Form2> OpenTestScreen(const ProgramFolder& folder, TestSelection& selection,
                                      RecordedServices& recorded) {
    auto form = std::make_unique<Form2>(folder, selection, recorded.services());
    form->Form_Load();
    form->show();
    form->activateWindow();
    return form;
}
