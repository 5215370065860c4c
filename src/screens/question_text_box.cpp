#include "screens/question_text_box.h"

#include "screens/lazy_field_accessible.h"

#include "screens/wheel_guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace {

// The editor's own margin around its text, in pixels.
constexpr int documentMargin = 4;

// Lays out `text` as the editor does: one paragraph per line, wrapped at word boundaries
// (anywhere within a word too long for the line), each line under the one before.
int layOut(const QString& text, const QFont& font, int width,
           std::vector<std::unique_ptr<QTextLayout>>* layouts) {
    const QFontMetricsF metrics(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal y = 0;
    int lines = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += metrics.height();
            ++lines;
        }
        layout->endLayout();
        if (layouts)
            layouts->push_back(std::move(layout));
    }
    return lines;
}

} // namespace

QuestionTextBox::QuestionTextBox(QWidget* parent) : QWidget(parent) {
    screens::InstallLazyFieldAccessible<QuestionTextBox>();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
}

QString QuestionTextBox::text() const {
    return m_editor ? m_editor->toPlainText() : m_text;
}

void QuestionTextBox::setText(const QString& text) {
    m_text = text;
    if (m_editor) {
        m_settingText = true;
        m_editor->setPlainText(text);
        m_settingText = false;
    } else {
        update();
    }
}

QPlainTextEdit* QuestionTextBox::makeEditor() {
    if (m_editor)
        return m_editor;
    m_editor = new QPlainTextEdit(this);
    m_editor->setFrameStyle(QFrame::NoFrame);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control, as in every text box of the screens.
    m_editor->setTabChangesFocus(true);
    m_editor->setPlainText(m_text);
    m_editor->setAccessibleName(accessibleName());
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            emit edited();
    });
    m_editor->setGeometry(rect());
    // From now on the keyboard stops at the editor, where the box stood in the focus order
    // (the order can only be set while both take the focus).
    setTabOrder(this, m_editor);
    setFocusPolicy(Qt::NoFocus);
    // Without the focus the wheel scrolls the question view, not the text.
    screens::GuardWheel(m_editor, {m_editor->viewport(), m_editor->verticalScrollBar()});
    m_editor->show();
    return m_editor;
}

void QuestionTextBox::focusInEvent(QFocusEvent* event) {
    makeEditor()->setFocus(event->reason());
}

void QuestionTextBox::mousePressEvent(QMouseEvent* event) {
    makeEditor()->setFocus(Qt::MouseFocusReason);
    // The click places the cursor where it landed, as it would have in the editor.
    forwardToEditor(event);
}

void QuestionTextBox::mouseMoveEvent(QMouseEvent* event) {
    // The box keeps the mouse from the first press to its release: a drag selects in the editor.
    forwardToEditor(event);
}

void QuestionTextBox::mouseReleaseEvent(QMouseEvent* event) {
    forwardToEditor(event);
}

void QuestionTextBox::forwardToEditor(QMouseEvent* event) {
    if (!m_editor)
        return;
    QWidget* viewport = m_editor->viewport();
    QMouseEvent forwarded(event->type(), viewport->mapFrom(this, event->position()),
                          event->globalPosition(), event->button(), event->buttons(),
                          event->modifiers());
    QApplication::sendEvent(viewport, &forwarded);
}

void QuestionTextBox::resizeEvent(QResizeEvent*) {
    if (m_editor)
        m_editor->setGeometry(rect());
}

void QuestionTextBox::paintEvent(QPaintEvent*) {
    if (m_editor)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));

    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QRect textArea(0, 0, width() - barWidth, height());
    const int lineWidth = textArea.width() - 2 * documentMargin;
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    const int lines = layOut(m_text, font(), lineWidth, &layouts);

    painter.save();
    painter.setClipRect(textArea);
    painter.setPen(palette().color(QPalette::Text));
    for (const auto& layout : layouts)
        layout->draw(&painter, QPointF(documentMargin, documentMargin));
    painter.restore();

    // The scroll bar at its top: it can move only when the text is taller than the box.
    const int lineHeight = qMax(1, QFontMetrics(font()).height());
    const int visibleLines = qMax(1, (height() - 2 * documentMargin) / lineHeight);
    QStyleOptionSlider bar;
    bar.initFrom(this);
    // The style lays a scroll bar out from its own top left corner.
    bar.rect = QRect(0, 0, barWidth, height());
    bar.orientation = Qt::Vertical;
    bar.minimum = 0;
    bar.maximum = qMax(0, lines - visibleLines);
    bar.pageStep = visibleLines;
    bar.singleStep = 1;
    bar.sliderPosition = 0;
    bar.sliderValue = 0;
    bar.subControls = QStyle::SC_All;
    if (bar.maximum == bar.minimum)
        bar.state &= ~QStyle::State_Enabled;
    painter.translate(width() - barWidth, 0);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &bar, &painter, this);
}
