#include "screens/answer_line_box.h"

#include "screens/lazy_field_accessible.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The tick of the right answer, drawn rather than taken from a font, so that it shows in every
// font the screens may get.
const QColor tickColour(0, 128, 0);

// The editor's own margin left of its text, in pixels, which the painted text keeps too.
constexpr int textMargin = 2;

} // namespace

AnswerLineBox::AnswerLineBox(int place, bool right, QWidget* parent)
    : QWidget(parent), m_place(place), m_right(right) {
    screens::InstallLazyFieldAccessible<AnswerLineBox>();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    if (m_right) {
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
    }
}

AnswerLineBox::~AnswerLineBox() {
    // The editor loses the focus as it goes, after the box: nothing to say of it then.
    if (m_editor)
        m_editor->removeEventFilter(this);
}

QString AnswerLineBox::letter() const {
    return QString(QChar(u'a' + m_place)) + QLatin1Char(')');
}

QString AnswerLineBox::text() const {
    return m_editor ? m_editor->text() : m_text;
}

void AnswerLineBox::setText(const QString& text) {
    m_text = text;
    if (m_editor) {
        const QSignalBlocker quiet(m_editor);
        m_editor->setText(text);
        m_editor->setCursorPosition(0);
    }
    showWholeTextAsTip();
    update();
}

void AnswerLineBox::showWholeTextAsTip() {
    // A text the field cannot show whole shows whole when the mouse rests on it.
    const bool cut = fontMetrics().horizontalAdvance(m_text) > fieldRect().width() - 2 * textMargin;
    setToolTip(cut ? m_text : QString());
}

int AnswerLineBox::letterRoom() const {
    // The tick, as wide as the font is high, and the widest letter with its bracket.
    const QFontMetrics metrics(font());
    return metrics.height() + metrics.horizontalAdvance(QStringLiteral("m)")) + 4;
}

QRect AnswerLineBox::fieldRect() const {
    return QRect(letterRoom(), 0, qMax(0, width() - letterRoom()), height());
}

QLineEdit* AnswerLineBox::makeEditor() {
    if (m_editor)
        return m_editor;
    m_editor = new QLineEdit(m_text, this);
    m_editor->setFrame(false);
    m_editor->setTextMargins(0, 0, 0, 0);
    m_editor->setAccessibleName(accessibleName());
    m_editor->setGeometry(fieldRect());
    m_editor->setCursorPosition(0);
    m_editor->installEventFilter(this);
    // Every change in the editor is the user's (setText is kept quiet), undo and paste included.
    connect(m_editor, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_text = text;
        showWholeTextAsTip();
        emit edited(text);
    });
    // From now on the keyboard stops at the editor, where the box stood in the focus order.
    setTabOrder(this, m_editor);
    setFocusPolicy(Qt::NoFocus);
    m_editor->show();
    return m_editor;
}

void AnswerLineBox::focusInEvent(QFocusEvent* event) {
    makeEditor()->setFocus(event->reason());
}

void AnswerLineBox::mousePressEvent(QMouseEvent* event) {
    QLineEdit* editor = makeEditor();
    editor->setFocus(Qt::MouseFocusReason);
    // The click places the cursor where it landed, as it would have in the editor.
    const QPoint at = editor->mapFrom(this, event->position().toPoint());
    editor->setCursorPosition(editor->cursorPositionAt(at));
}

void AnswerLineBox::resizeEvent(QResizeEvent*) {
    if (m_editor)
        m_editor->setGeometry(fieldRect());
    showWholeTextAsTip();
}

bool AnswerLineBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            emit focusMoved(event->type() == QEvent::FocusIn);
        // Left, the field shows the start of its text, as every field of the screens does.
        if (event->type() == QEvent::FocusOut && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason)
            m_editor->setCursorPosition(0);
    }
    return QWidget::eventFilter(watched, event);
}

void AnswerLineBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int tick = metrics.height();
    if (m_right) {
        // A tick in the square before the letter.
        const qreal s = tick;
        const qreal y = (height() - s) / 2;
        QPainterPath path;
        path.moveTo(0.2 * s, y + 0.55 * s);
        path.lineTo(0.42 * s, y + 0.78 * s);
        path.lineTo(0.85 * s, y + 0.22 * s);
        painter.setPen(QPen(tickColour, qMax(2.0, s / 7), Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(tick, 0, letterRoom() - tick, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, letter());
    if (m_editor)
        return;
    const QRect field = fieldRect();
    painter.fillRect(field, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    const QRect textArea = field.adjusted(textMargin, 0, -textMargin, 0);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(m_text, Qt::ElideRight, textArea.width()));
}
