#include "screens/question_view.h"

#include "screens/question_text_box.h"
#include "screens/screen_look.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>

using namespace screens;

namespace {

// The template row, in twips on the surface.
constexpr int labelLeft = 120, labelTop = 840, labelWidth = 735, labelHeight = 615;
constexpr int textLeft = 600, textTop = 600, textWidth = 9375, textHeight = 615;
constexpr int answersLeft = 600, answersTop = 1200, answersWidth = 9375, answersHeight = 390;
constexpr int lineTop = 1680;
// Below the last question text box, the surface goes on for this much.
constexpr int surfaceMargin = 550;

const QColor highlightText(0, 0, 255);
const QColor highlightField(255, 255, 0);
const QColor plainText(0, 0, 0);
const QColor plainField(255, 255, 255);

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void setTextColours(QuestionTextBox* box, const QColor& text, const QColor& field) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, field);
    box->setPalette(palette);
}

// A new control takes the template's settings; position, visibility and content are its own.
// Only what the template sets for itself is copied: what it takes from the surface, the new
// control takes from there too (setting a font on every control costs a build dearly).
template <typename Control> void copySettings(const Control* from, Control* to) {
    if (from->testAttribute(Qt::WA_SetFont))
        to->setFont(from->font());
    if (from->testAttribute(Qt::WA_SetPalette))
        to->setPalette(from->palette());
    to->setFocusPolicy(from->focusPolicy());
}

} // namespace

QuestionView::QuestionView(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("questionView"));
    setGeometry(TwipsRect(120, 3000, 10215, 4695));
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // The container keeps the default colours of a picture box, whatever its window's colour.
    SetWindowColour(this, QApplication::palette().color(QPalette::Button));

    // The frame's inside, which clips the surface.
    m_viewport = new QWidget(this);
    m_viewport->setObjectName(QStringLiteral("questionViewInside"));
    m_viewport->setGeometry(contentsRect());

    m_surface = new QWidget(m_viewport);
    m_surface->setObjectName(QStringLiteral("questionSurface"));
    m_surface->setFocusPolicy(Qt::StrongFocus);
    SetWindowColour(m_surface, QColor(255, 255, 255));
    // The font of the question texts and the answer lists.
    m_surface->setFont(ArialFont(12));
    m_surface->setGeometry(0, 0, Px(10215), Px(6495));

    auto* label = new QLabel(QStringLiteral("1-"), m_surface);
    label->setObjectName(QStringLiteral("rowNumber_0"));
    label->setGeometry(TwipsRect(labelLeft, labelTop, labelWidth, labelHeight));
    label->setFont(ArialFont(18, true));
    SetTextColour(label, QColor(0, 0, 64));
    label->hide();
    m_numbers.push_back(label);

    auto* text = new QuestionTextBox(m_surface);
    text->setObjectName(QStringLiteral("questionBox_0"));
    text->setGeometry(TwipsRect(textLeft, textTop, textWidth, textHeight));
    text->hide();
    m_questionBoxes.push_back(text);

    auto* answers = new QComboBox(m_surface);
    answers->setObjectName(QStringLiteral("answerList_0"));
    answers->setGeometry(TwipsRect(answersLeft, answersTop, answersWidth, answersHeight));
    answers->setEditable(false);
    // A list that cannot be typed in paints its field in the button colour.
    SetFieldColour(answers, QColor(255, 192, 255));
    SetFaceColour(answers, QColor(255, 192, 255));
    answers->hide();
    m_answerLists.push_back(answers);

    auto* line = new QWidget(m_surface);
    line->setObjectName(QStringLiteral("rowLine_0"));
    SetWindowColour(line, QColor(0, 0, 0));
    m_lines.push_back(line);
    placeLine(line, lineTop);
}

QuestionView::~QuestionView() {
    // The focus may leave an answer list while the rows go; nothing is to be highlighted then.
    for (QComboBox* answers : m_answerLists)
        answers->removeEventFilter(this);
}

void QuestionView::placeLine(QWidget* line, int y) const {
    line->setGeometry(Px(m_lineStart), Px(y), Px(m_lineEnd) - Px(m_lineStart), 1);
}

void QuestionView::setLineEnd(int twips) {
    m_lineEnd = twips;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        placeLine(m_lines[i], lineTop + RowPitch * int(i));
}

void QuestionView::showTest(const std::vector<TestQuestion>& questions) {
    // Build hidden from the screen, so that it is painted once, when done.
    m_surface->setUpdatesEnabled(false);
    removeRows();
    const int count = int(questions.size());
    for (int i = 1; i <= count; ++i) {
        const TestQuestion& question = questions[std::size_t(i - 1)];
        createRow(i);
        setQuestionText(i, question.text);
        for (const std::string& item : question.answers)
            appendAnswer(i, item);
        finishRow(i);
    }
    sizeSurface(count);
    m_surface->setUpdatesEnabled(true);
}

std::vector<TestQuestion> QuestionView::shownQuestions() const {
    std::vector<TestQuestion> questions;
    questions.reserve(std::size_t(rowCount()));
    for (int i = 1; i <= rowCount(); ++i) {
        TestQuestion question;
        question.number = i;
        question.text = m_questionBoxes[std::size_t(i)]->text().toStdString();
        const QComboBox* answers = m_answerLists[std::size_t(i)];
        for (int k = 0; k < answers->count(); ++k)
            question.answers.push_back(answers->itemText(k).toStdString());
        questions.push_back(std::move(question));
    }
    return questions;
}

QWidget* QuestionView::lastRowControl() const {
    return rowCount() > 0 ? static_cast<QWidget*>(m_answerLists.back()) : m_surface;
}

void QuestionView::removeRows() {
    // The families keep their template; every control made by a build goes at once.
    for (std::size_t i = m_answerLists.size(); i-- > 1;) {
        m_answerLists[i]->removeEventFilter(this);
        delete m_answerLists[i];
        delete m_questionBoxes[i];
        delete m_numbers[i];
    }
    for (std::size_t i = m_lines.size(); i-- > 1;)
        delete m_lines[i];
    m_numbers.resize(1);
    m_questionBoxes.resize(1);
    m_answerLists.resize(1);
    m_lines.resize(1);
}

void QuestionView::createRow(int i) {
    const int below = RowPitch * i;

    auto* label = new QLabel(QString::number(i) + QLatin1Char('-'), m_surface);
    label->setObjectName(QStringLiteral("rowNumber_%1").arg(i));
    copySettings(m_numbers[0], label);
    label->setGeometry(TwipsRect(labelLeft, labelTop + below, labelWidth, labelHeight));
    label->show();
    m_numbers.push_back(label);

    auto* text = new QuestionTextBox(m_surface);
    text->setObjectName(QStringLiteral("questionBox_%1").arg(i));
    copySettings(m_questionBoxes[0], text);
    text->setGeometry(TwipsRect(textLeft, textTop + below, textWidth, textHeight));
    text->show();
    m_questionBoxes.push_back(text);

    auto* answers = new QComboBox(m_surface);
    answers->setObjectName(QStringLiteral("answerList_%1").arg(i));
    copySettings(m_answerLists[0], answers);
    answers->setGeometry(TwipsRect(answersLeft, answersTop + below, answersWidth, answersHeight));
    answers->installEventFilter(this);
    answers->show();
    m_answerLists.push_back(answers);
    // The keyboard reaches the rows in the order they are made: each question, then its answers.
}

void QuestionView::setQuestionText(int i, const std::string& text) {
    m_questionBoxes[std::size_t(i)]->setText(fromUtf8(text));
}

void QuestionView::appendAnswer(int i, const std::string& item) {
    m_answerLists[std::size_t(i)]->addItem(fromUtf8(item));
}

void QuestionView::finishRow(int i) {
    // The answer list shows no answer until the user picks one.
    m_answerLists[std::size_t(i)]->setCurrentIndex(-1);
    auto* line = new QWidget(m_surface);
    line->setObjectName(QStringLiteral("rowLine_%1").arg(i));
    line->setPalette(m_lines[0]->palette());
    line->setAutoFillBackground(true);
    placeLine(line, lineTop + RowPitch * i);
    line->show();
    m_lines.push_back(line);
}

void QuestionView::sizeSurface(int rows) {
    // With no rows the template's text box stands in for the last one.
    const int lastTextTop = textTop + RowPitch * rows;
    m_surface->resize(m_surface->width(), Px(lastTextTop + textHeight + surfaceMargin));
}

void QuestionView::moveSurfaceTop(int twips) {
    m_surfaceTop += twips;
    m_surface->move(m_surface->x(), Px(m_surfaceTop));
}

bool QuestionView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return QFrame::eventFilter(watched, event);
    const auto* focus = static_cast<QFocusEvent*>(event);
    // Opening a list's drop-down, or the switch to another window, keeps the list's focus
    // within its own window: no focus event of the answer lists.
    if (focus->reason() == Qt::PopupFocusReason || focus->reason() == Qt::ActiveWindowFocusReason)
        return false;
    for (std::size_t i = 1; i < m_answerLists.size(); ++i) {
        if (watched != m_answerLists[i])
            continue;
        if (event->type() == QEvent::FocusIn) {
            highlightQuestion(int(i));
        } else {
            // The drop-down takes the keyboard while it is open; the list still has the focus.
            const QWidget* now = QApplication::focusWidget();
            if (!now || now->window() != m_answerLists[i]->view()->window())
                clearHighlight(int(i));
        }
    }
    return false;
}

void QuestionView::highlightQuestion(int i) {
    setTextColours(m_questionBoxes[std::size_t(i)], highlightText, highlightField);
}

void QuestionView::clearHighlight(int i) {
    setTextColours(m_questionBoxes[std::size_t(i)], plainText, plainField);
}
