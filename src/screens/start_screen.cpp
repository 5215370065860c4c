#include "screens/start_screen.h"

#include "screens/pictures.h"
#include "screens/screen_look.h"

#include "quorvane_version.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <cmath>

using namespace screens;

namespace {

struct LabelDesign {
    const char* text;
    QRect place; // twips
    QColor colour;
    qreal points;
    bool bold;
};

const LabelDesign labelDesigns[5] = {
    {"Quorvane", {120, 360, 7215, 1335}, QColor(0, 255, 0), 36, false},
    {"Software gratuito", {480, 1560, 6015, 615}, QColor(0, 0, 128), 18, true},
    {"Diciembre 2007", {480, 3960, 6015, 615}, QColor(128, 0, 0), 18, true},
    {"800x600 resolución mínima", {720, 4560, 6015, 615}, QColor(128, 0, 128), 14.25, true},
#ifdef _WIN32
    {"NOTA IMPORTANTE: Este programa necesita que esté instalado el WORD",
#else
    // Without Microsoft Word the document opens in LibreOffice Writer.
    {"NOTA IMPORTANTE: Este programa necesita LibreOffice Writer instalado",
#endif
     {720, 5160, 6015, 855},
     QColor(255, 0, 0),
     14.25,
     true},
};

const QColor windowColour(255, 128, 0);

QColor textColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// The solid band behind a text over the picture: black behind a light text, white behind a dark
// one, so that every text, the white of the highlight too, reads at 4.5:1 or more.
QColor bandBehind(const QColor& text) {
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(text.redF()) + 0.7152 * linear(text.greenF()) +
                             0.0722 * linear(text.blueF());
    return luminance > 0.18 ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

void setLook(QLabel* label, const QColor& colour, bool bold) {
    SetTextColour(label, colour);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

StartScreen::StartScreen(ScreenServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_services(std::move(services)),
      m_background(Picture(QStringLiteral("start_background.png"))) {
    setObjectName(QStringLiteral("startScreen"));
    setWindowTitle(QStringLiteral("Quorvane " QUORVANE_VERSION));
    setWindowIcon(ProgramIcon());
    setFixedSize(Px(7365), Px(7395));
    SetWindowColour(this, windowColour);
    // The picture is painted over the colour; no need to clear the window first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    for (int i = 0; i < int(m_labels.size()); ++i) {
        const LabelDesign& design = labelDesigns[i];
        auto* label = new QLabel(QString::fromUtf8(design.text), this);
        label->setObjectName(QStringLiteral("label_%1").arg(i));
        label->setGeometry(TwipsRect(design.place.x(), design.place.y(), design.place.width(),
                                     design.place.height()));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        label->setFont(ArialFont(design.points, design.bold));
        setLook(label, design.colour, design.bold);
        label->setMouseTracking(true);
        label->installEventFilter(this);
        m_labels[i] = label;
    }

    m_continueButton = new QPushButton(QStringLiteral("&CONTINUAR"), this);
    m_continueButton->setObjectName(QStringLiteral("continueButton"));
    m_continueButton->setGeometry(TwipsRect(0, 6720, 7455, 690));
    m_continueButton->setFont(ArialFont(27.75, true));
    SetFaceColour(m_continueButton, QColor(0, 255, 0));
    m_continueButton->setAutoDefault(true);
    connect(m_continueButton, &QPushButton::clicked, this, &StartScreen::proceed);
    // The only control that takes the focus.
    setFocusProxy(m_continueButton);
    m_continueButton->setFocus();

    m_highlighted = 0;
    m_highlightedColour = labelDesigns[0].colour;
}

void StartScreen::load() {
    if (m_services.centreOnScreen)
        m_services.centreOnScreen(*this, 0);
}

void StartScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), windowColour);
    if (!m_background.isNull())
        painter.drawPixmap(0, 0, m_background);
    // Each text on a solid band of its own, just around its lines, over the picture.
    constexpr int padding = 3;
    for (const QLabel* label : m_labels) {
        const QRect text = label->fontMetrics().boundingRect(
            label->contentsRect(), int(label->alignment()) | Qt::TextWordWrap, label->text());
        painter.fillRect(text.translated(label->pos()).adjusted(-padding, 0, padding, 0),
                         bandBehind(textColour(label)));
    }
}

bool StartScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        for (int i = 0; i < int(m_labels.size()); ++i) {
            if (watched == m_labels[i])
                highlightLabel(i);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StartScreen::highlightLabel(int index) {
    if (index != m_highlighted) {
        setLook(m_labels[m_highlighted], m_highlightedColour, false);
        m_highlightedColour = textColour(m_labels[index]);
        setLook(m_labels[index], QColor(255, 255, 255), true);
        update(); // the bands follow the colours
    }
    m_highlighted = std::uint8_t(index);
}

void StartScreen::proceed() {
    if (m_services.soundCue)
        m_services.soundCue("CONTINUAR.WAV");
    emit continueRequested();
    m_continued = true;
    close();
}

void StartScreen::closeEvent(QCloseEvent* event) {
    event->accept();
    // Closed by the user before "CONTINUAR": no other window is open, so the run is over.
    if (!m_continued && m_services.endProgram)
        m_services.endProgram();
}
