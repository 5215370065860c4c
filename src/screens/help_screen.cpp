#include "screens/help_screen.h"

#include "screens/pictures.h"
#include "screens/screen_look.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace screens;

// The guide is compiled into this static library; registering it where it is read keeps the
// linker from dropping it.
static void registerGuide() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    (void)registered;
}

HelpScreen::HelpScreen(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("helpScreen"));
    setWindowTitle(QStringLiteral("Ayuda — Quorvane"));
    setWindowIcon(ProgramIcon());
    resize(640, 620);
    m_guide = new QTextBrowser(this);
    m_guide->setObjectName(QStringLiteral("guide"));
    m_guide->setAccessibleName(QStringLiteral("Guía para el profesor"));
    m_guide->setFont(ArialFont(11));
    registerGuide();
    QFile guide(QStringLiteral(":/help/ayuda.html"));
    if (guide.open(QIODevice::ReadOnly))
        m_guide->setHtml(QString::fromUtf8(guide.readAll()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_guide);
}

QString HelpScreen::guideText() const {
    return m_guide->toPlainText();
}
