#include "screens/question_view.h"

#include "screens/answer_line_box.h"
#include "screens/pictures.h"
#include "screens/question_text_box.h"
#include "screens/screen_look.h"
#include "text/text_encoding.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <algorithm>

using namespace screens;

namespace {

// The template row, in twips on the surface.
constexpr int labelLeft = 120, labelTop = 840, labelWidth = 735, labelHeight = 615;
constexpr int textLeft = 600, textTop = 600, textWidth = 9375, textHeight = 615;
constexpr int answersLeft = 600, answersTop = 1200, answersWidth = 8955, answersHeight = 390;
// "Guardar en el banco", at the right end of the answer list, under the question's end.
constexpr int saveLeft = 9600, saveWidth = 375;
// The answers listed under the answer list, one a line, their letters under the question's text.
constexpr int answerLinesLeft = 600, answerLinesTop = 1620, answerLineWidth = 9375,
              answerLineHeight = 270;
// Without answers; each answer moves the line down by its pitch.
constexpr int lineTop = 1680;
// Below the last question text box, the surface goes on for this much.
constexpr int surfaceMargin = 550;

const QColor highlightText(0, 0, 255);
const QColor highlightField(255, 255, 0);
const QColor plainText(0, 0, 0);
const QColor plainField(255, 255, 255);

// A notch of a common mouse wheel, in eighths of a degree.
constexpr int wheelNotch = 120;
// The number label's room left of the question text box, which hides what lies under it.
constexpr int numberRoom = textLeft - labelLeft;

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A text as a control would give it back: through Qt's string, as the made rows give theirs.
std::string asShown(const std::string& text) {
    return fromUtf8(text).toStdString();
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
    setAccessibleName(QStringLiteral("Prueba"));
    // The container keeps the default colours of a picture box, whatever its window's colour.
    SetWindowColour(this, QApplication::palette().color(QPalette::Button));

    // The frame's inside, which clips the surface.
    m_viewport = new QWidget(this);
    m_viewport->setObjectName(QStringLiteral("questionViewInside"));
    m_viewport->setGeometry(contentsRect());

    m_surface = new QWidget(m_viewport);
    m_surface->setObjectName(QStringLiteral("questionSurface"));
    m_surface->setFocusPolicy(Qt::StrongFocus);
    m_surface->setAccessibleName(QStringLiteral("Preguntas de la prueba"));
    SetWindowColour(m_surface, QColor(255, 255, 255));
    // The font of the question texts and the answer lists.
    m_surface->setFont(ArialFont(12));
    m_surface->resize(Px(10215), Px(6495));
    placeSurface();

    m_number = new QLabel(QStringLiteral("1-"), m_surface);
    m_number->setObjectName(QStringLiteral("rowNumber_0"));
    m_number->setGeometry(TwipsRect(labelLeft, labelTop, labelWidth, labelHeight));
    m_number->setFont(ArialFont(18, true));
    SetTextColour(m_number, QColor(0, 0, 64));
    m_number->hide();

    m_text = new QuestionTextBox(m_surface);
    m_text->setObjectName(QStringLiteral("questionBox_0"));
    m_text->setGeometry(TwipsRect(textLeft, textTop, textWidth, textHeight));
    m_text->hide();

    m_answers = new QComboBox(m_surface);
    m_answers->setObjectName(QStringLiteral("answerList_0"));
    m_answers->setGeometry(TwipsRect(answersLeft, answersTop, answersWidth, answersHeight));
    m_answers->setEditable(false);
    // The wheel over a list scrolls the view; only the keyboard or a click gives it the focus.
    m_answers->setFocusPolicy(Qt::StrongFocus);
    // A list that cannot be typed in paints its field in the button colour.
    SetFieldColour(m_answers, QColor(255, 192, 255));
    SetFaceColour(m_answers, QColor(255, 192, 255));
    m_answers->hide();
    m_saveIcon = Picture(QStringLiteral("save_to_bank.png"));

    m_line = new QWidget(m_surface);
    m_line->setObjectName(QStringLiteral("rowLine_0"));
    SetWindowColour(m_line, QColor(0, 0, 0));
    placeLine(m_line, lineTop);

    // Over the surface's right margin, which no row reaches: where the test is, and a way there.
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(QStringLiteral("questionScrollBar"));
    m_scrollBar->setAccessibleName(QStringLiteral("Desplazamiento de la prueba"));
    placeScrollBar();
    m_scrollBar->setSingleStep(1);
    // The arrows and the wheel already give the keyboard's and the mouse's ways.
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        scrollToStep(value);
    });
    updateScrollBar();

    // A row that the keyboard reaches comes into sight.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (const auto [control, i] = rowControlOf(now); i != 0)
            bringRowIntoSight(i, control);
        // The frame shows the focus of the view and its surface, which have no look of their own.
        for (QWidget* own : {static_cast<QWidget*>(this), m_surface})
            if (old == own || now == own)
                update();
    });
}

void QuestionView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!hasFocus() && !m_surface->hasFocus())
        return;
    // Over the sunken border, drawn as every focus frame of the program is.
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect();
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

int QuestionView::frameHeight() const {
    return m_viewport->height() * TwipsPerPixel;
}

void QuestionView::bringRowIntoSight(int i, const QWidget* control) {
    // Row i stands from the top of its text box to its line, in twips from the frame's top
    // when the first row shows; it is brought in by whole steps. Of a row taller than the frame,
    // the control is brought in, or the row's top.
    const int place = placeOf(i);
    const int answers = int(m_rows[std::size_t(i - 1)].question.answers.size());
    int top = textTop + placeTop(place) - HiddenTop;
    int bottom = lineTop + AnswerPitch * answers + placeTop(place) - HiddenTop;
    if (bottom - top > frameHeight()) {
        if (control) {
            top = control->y() * TwipsPerPixel - HiddenTop;
            bottom = top + control->height() * TwipsPerPixel;
        } else {
            bottom = top;
        }
    }
    int step = currentStep();
    if (top - stepTop(step) < 0) {
        while (step > 0 && top - stepTop(step) < 0)
            --step;
    } else {
        const int last = int(m_stops.size()) - 1;
        while (bottom - stepTop(step) > frameHeight() && step < last &&
               top - stepTop(step + 1) >= 0)
            ++step;
    }
    scrollToStep(step);
}

void QuestionView::keyPressEvent(QKeyEvent* event) {
    // On the view and its surface: a frame of rows up or down, or the first or last row.
    switch (event->key()) {
    case Qt::Key_PageUp:
        scrollRows(-stepsInFrame(false));
        break;
    case Qt::Key_PageDown:
        scrollRows(stepsInFrame(true));
        break;
    case Qt::Key_Home:
        scrollToStep(0);
        break;
    case Qt::Key_End:
        scrollToStep(lastScrollStep());
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

void QuestionView::placeScrollBar() {
    const QRect inside = contentsRect();
    // As wide as the style draws it, or as the margin right of the rows' fields is.
    const int margin = inside.right() + 1 - (m_viewport->x() + Px(textLeft + textWidth));
    const int barWidth = std::min(m_scrollBar->sizeHint().width(), std::max(8, margin));
    m_scrollBar->setGeometry(inside.right() + 1 - barWidth, inside.top(), barWidth,
                             inside.height());
}

void QuestionView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // A taller frame shows more rows; the surface stays within them.
    m_viewport->setGeometry(contentsRect());
    placeScrollBar();
    placeStops();
    keepWithinTheRows();
    makeRowsInSight();
    updateScrollBar();
}

QuestionView::~QuestionView() {
    // The focus may leave an answer list while the rows go; nothing is to be highlighted then.
    for (const Row& row : m_rows) {
        if (row.answers)
            row.answers->removeEventFilter(this);
        for (AnswerLineBox* line : row.answerLines)
            line->disconnect(this);
    }
}

void QuestionView::placeLine(QWidget* line, int y) const {
    line->setGeometry(Px(m_lineStart), Px(y), Px(m_lineEnd) - Px(m_lineStart), 1);
}

void QuestionView::setLineEnd(int twips) {
    m_lineEnd = twips;
    placeLine(m_line, lineTop);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        if (row.line)
            placeLine(row.line, lineTop + AnswerPitch * int(row.question.answers.size()) +
                                    placeTop(placeOf(int(i + 1))));
    }
}

void QuestionView::showTest(std::vector<TestQuestion> questions) {
    SectionedTest test;
    test.push_back(TestSection{{}, std::move(questions)});
    showTest(std::move(test));
}

void QuestionView::showTest(SectionedTest test) {
    // Build hidden from the screen, so that it is painted once, when done.
    m_surface->setUpdatesEnabled(false);
    removeRows();
    m_edited = false;
    std::size_t rows = 0;
    bool headed = false;
    for (const TestSection& section : test) {
        rows += section.questions.size();
        headed = headed || !section.heading.empty();
    }
    m_rows.resize(rows);
    // Row i stands at place i, and a heading takes the place of a row before its part. Each
    // place starts where the one before it ends, the template row's place first.
    int place = 0;
    std::size_t k = 0;
    m_placeTop.assign({0, RowPitch});
    m_placeTop.reserve(rows + test.size() + 2);
    for (TestSection& section : test) {
        Part part{std::move(section.heading), int(section.questions.size()), nullptr};
        if (!part.heading.empty()) {
            ++place;
            const int below = m_placeTop.back();
            m_placeTop.push_back(below + RowPitch);
            const QString shown = fromUtf8(DecodeText(part.heading));
            part.label = new QLabel(shown, m_surface);
            part.label->setObjectName(QStringLiteral("partHeading_%1").arg(m_parts.size() + 1));
            part.label->setFont(ArialFont(14.25, true));
            SetTextColour(part.label, QColor(0, 0, 64));
            part.label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            part.label->setGeometry(TwipsRect(labelLeft, textTop + below,
                                              textLeft + textWidth - labelLeft,
                                              answersTop + answersHeight - textTop));
            part.label->setAccessibleName(
                QStringLiteral("Parte %1: %2").arg(m_parts.size() + 1).arg(shown));
            part.label->show();
        }
        for (TestQuestion& question : section.questions) {
            ++place;
            if (headed)
                m_placeOf.push_back(place);
            m_placeTop.push_back(m_placeTop.back() + RowPitch +
                                 AnswerPitch * int(question.answers.size()));
            m_rows[k++].question = std::move(question);
        }
        m_parts.push_back(std::move(part));
    }
    m_places = place;
    placeStops();
    sizeSurface();
    // A shorter test than the last one may leave the surface past its rows: back within them.
    keepWithinTheRows();
    makeRowsInSight();
    if (rowCount() > 0)
        makeRow(rowCount());
    m_surface->setUpdatesEnabled(true);
    updateScrollBar();
}

std::vector<TestQuestion> QuestionView::shownQuestions() const {
    std::vector<TestQuestion> questions;
    questions.reserve(m_rows.size());
    for (int i = 1; i <= rowCount(); ++i)
        questions.push_back(shownQuestion(i));
    return questions;
}

SectionedTest QuestionView::shownSections() const {
    std::vector<TestQuestion> questions = shownQuestions();
    SectionedTest test;
    auto from = questions.begin();
    for (const Part& part : m_parts) {
        TestSection section{part.heading, {}};
        section.questions.assign(std::make_move_iterator(from),
                                 std::make_move_iterator(from + part.rows));
        from += part.rows;
        test.push_back(std::move(section));
    }
    if (test.empty())
        test.push_back(TestSection{{}, std::move(questions)});
    return test;
}

int QuestionView::placeOf(int row) const {
    return m_placeOf.empty() ? row : m_placeOf[std::size_t(row - 1)];
}

TestQuestion QuestionView::shownQuestion(int i) const {
    const Row& row = m_rows[std::size_t(i - 1)];
    TestQuestion question;
    question.number = i;
    // The answer lists cannot be edited: the right and the pinned answers stay where the
    // build put them.
    question.rightAnswer = row.question.rightAnswer;
    question.pinned = row.question.pinned;
    question.file = row.question.file;
    if (row.text) {
        question.text = row.text->text().toStdString();
        for (int k = 0; k < row.answers->count(); ++k)
            question.answers.push_back(row.answers->itemText(k).toStdString());
    } else {
        // Never made, so never edited: the question as built.
        question.text = asShown(row.question.text);
        question.answers.reserve(row.question.answers.size());
        for (const std::string& item : row.question.answers)
            question.answers.push_back(asShown(item));
    }
    return question;
}

void QuestionView::setDrawnQuestion(int i, TestQuestion question) {
    // A made row's controls hold what it shows from then on; a row not made yet shows this.
    m_rows[std::size_t(i - 1)].question = std::move(question);
}

QWidget* QuestionView::lastRowControl() const {
    return m_rows.empty() ? m_surface : static_cast<QWidget*>(m_rows.back().save);
}

void QuestionView::removeRows() {
    // Every control made by a build goes at once.
    for (Row& row : m_rows) {
        if (!row.text)
            continue;
        row.answers->removeEventFilter(this);
        row.save->removeEventFilter(this);
        for (AnswerLineBox* answer : row.answerLines) {
            // The focus may leave an answer's line as it goes; nothing is to be highlighted then.
            answer->disconnect(this);
            delete answer;
        }
        delete row.save;
        delete row.answers;
        delete row.text;
        delete row.number;
        delete row.line;
    }
    m_rows.clear();
    m_rowOf.clear();
    for (const Part& part : m_parts)
        delete part.label;
    m_parts.clear();
    m_placeOf.clear();
    m_placeTop.assign({0, RowPitch});
    m_stops.assign({0});
    m_places = 0;
}

void QuestionView::makeRowsInSight() {
    if (m_rows.empty())
        return;
    // The part of the surface inside the frame, and a place more on either side, so that a
    // step of the scroll finds its row made.
    const int top = HiddenTop - m_surfaceTop;
    const int bottom = top + frameHeight();
    // The place p stands from the top of its text box to its line, a little above the next
    // place's top.
    const int firstPlace =
        int(std::lower_bound(m_placeTop.begin() + 1, m_placeTop.end(), top - (lineTop - RowPitch)) -
            m_placeTop.begin()) -
        2;
    const int lastPlace =
        int(std::upper_bound(m_placeTop.begin(), m_placeTop.end(), bottom - textTop) -
            m_placeTop.begin());
    int first = std::max(1, firstPlace);
    int last = std::min(rowCount(), lastPlace);
    if (!m_placeOf.empty()) {
        // The places grow with the rows: the rows whose places are in sight.
        first = int(std::lower_bound(m_placeOf.begin(), m_placeOf.end(), firstPlace) -
                    m_placeOf.begin()) +
                1;
        last = int(std::upper_bound(m_placeOf.begin(), m_placeOf.end(), lastPlace) -
                   m_placeOf.begin());
    }
    for (int i = first; i <= last; ++i)
        makeRow(i);
}

QuestionView::Row& QuestionView::makeRow(int i) {
    Row& row = m_rows[std::size_t(i - 1)];
    if (row.text)
        return row;
    const int below = placeTop(placeOf(i));

    const QString caption = QString::number(i) + QLatin1Char('-');
    row.number = new QLabel(caption, m_surface);
    row.number->setObjectName(QStringLiteral("rowNumber_%1").arg(i));
    copySettings(m_number, row.number);
    row.number->setFont(numberFont(caption));
    row.number->setGeometry(TwipsRect(labelLeft, labelTop + below, labelWidth, labelHeight));

    row.text = new QuestionTextBox(m_surface);
    row.text->setObjectName(QStringLiteral("questionBox_%1").arg(i));
    copySettings(m_text, row.text);
    row.text->setGeometry(TwipsRect(textLeft, textTop + below, textWidth, textHeight));
    row.text->setText(fromUtf8(row.question.text));
    row.text->setAccessibleName(QStringLiteral("Pregunta %1").arg(i));
    connect(row.text, &QuestionTextBox::edited, this, [this] { m_edited = true; });

    row.answers = new QComboBox(m_surface);
    row.answers->setObjectName(QStringLiteral("answerList_%1").arg(i));
    copySettings(m_answers, row.answers);
    row.answers->setGeometry(
        TwipsRect(answersLeft, answersTop + below, answersWidth, answersHeight));
    QStringList items;
    items.reserve(qsizetype(row.question.answers.size()));
    for (const std::string& item : row.question.answers)
        items.append(fromUtf8(item));
    row.answers->addItems(items);
    row.answers->setAccessibleName(QStringLiteral("Respuestas de la pregunta %1").arg(i));
    // The answer list shows no answer until the user picks one.
    row.answers->setCurrentIndex(-1);
    row.answers->installEventFilter(this);

    row.save = new QPushButton(m_surface);
    row.save->setObjectName(QStringLiteral("saveToBankButton_%1").arg(i));
    row.save->setGeometry(TwipsRect(saveLeft, answersTop + below, saveWidth, answersHeight));
    row.save->setIcon(m_saveIcon);
    row.save->setIconSize(m_saveIcon.size());
    row.save->setAutoDefault(true);
    row.save->setAccessibleName(QStringLiteral("Guardar en el banco la pregunta %1").arg(i));
    row.save->setToolTip(
        QStringLiteral("Guardar en el banco de preguntas los cambios de la pregunta %1").arg(i));
    connect(row.save, &QPushButton::clicked, this, [this, i] { emit saveRequested(i); });
    row.save->installEventFilter(this);

    // The answers in the list's order, each a line under it, lettered as the document letters
    // them; editing one edits its item of the list, which the document takes.
    const int answers = int(row.question.answers.size());
    row.answerLines.reserve(std::size_t(answers));
    for (int k = 0; k < answers; ++k) {
        const bool right = k == row.question.rightAnswer;
        auto* line = new AnswerLineBox(k, right, m_surface);
        line->setObjectName(QStringLiteral("answerLine_%1_%2").arg(i).arg(k + 1));
        line->setGeometry(TwipsRect(answerLinesLeft, answerLinesTop + AnswerPitch * k + below,
                                    answerLineWidth, answerLineHeight));
        const QString item = row.answers->itemText(k);
        line->setText(item.startsWith(QLatin1Char(' ')) ? item.mid(1) : item);
        line->setAccessibleName(
            right ? QStringLiteral("Respuesta %1 de la pregunta %2, la correcta")
                        .arg(line->letter().chopped(1))
                        .arg(i)
                  : QStringLiteral("Respuesta %1 de la pregunta %2")
                        .arg(line->letter().chopped(1))
                        .arg(i));
        connect(line, &AnswerLineBox::edited, this, [this, i, k](const QString& text) {
            m_rows[std::size_t(i - 1)].answers->setItemText(k, QLatin1Char(' ') + text);
            m_edited = true;
        });
        // An answer with the keyboard highlights its question, as the answer list does.
        connect(line, &AnswerLineBox::focusMoved, this, [this, i](bool in) {
            if (in)
                highlightQuestion(i);
            else
                clearHighlight(i);
        });
        row.answerLines.push_back(line);
    }

    row.line = new QWidget(m_surface);
    row.line->setObjectName(QStringLiteral("rowLine_%1").arg(i));
    row.line->setPalette(m_line->palette());
    row.line->setAutoFillBackground(true);
    placeLine(row.line, lineTop + AnswerPitch * answers + below);

    // The keyboard reaches the rows in their order, whenever they are made: each question,
    // then its answer list, its answers and its button, after the button of the row made
    // before it (or after the surface).
    QWidget* before = m_surface;
    for (int k = i - 1; k >= 1; --k) {
        if (QPushButton* save = m_rows[std::size_t(k - 1)].save) {
            before = save;
            break;
        }
    }
    setTabOrder(before, row.text);
    setTabOrder(row.text, row.answers);
    QWidget* previous = row.answers;
    for (AnswerLineBox* line : row.answerLines) {
        setTabOrder(previous, line);
        previous = line;
        m_rowOf[line] = i;
    }
    setTabOrder(previous, row.save);
    m_rowOf[row.text] = i;
    m_rowOf[row.answers] = i;
    m_rowOf[row.save] = i;

    row.number->show();
    row.text->show();
    row.answers->show();
    for (AnswerLineBox* line : row.answerLines)
        line->show();
    row.save->show();
    row.line->show();
    return row;
}

QFont QuestionView::numberFont(const QString& caption) {
    // A number whose digits do not fit in the room left of its question (from "100-" on at
    // 18 points; the dash of "10-" to "99-" has always run a little under the box) takes the
    // largest size, in quarter points, at which the whole caption fits there.
    QFont font = m_number->font();
    const std::size_t digits = std::size_t(caption.size() - 1);
    if (digits >= m_numberPoints.size())
        return font;
    qreal& points = m_numberPoints[digits];
    if (points == 0) {
        points = font.pointSizeF();
        // Every digit of Arial is as wide as any other, so one caption speaks for all its size.
        if (QFontMetrics(font).horizontalAdvance(caption.left(qsizetype(digits))) <= Px(numberRoom))
            return font;
        for (;;) {
            font.setPointSizeF(points);
            if (points <= 6 || QFontMetrics(font).horizontalAdvance(caption) <= Px(numberRoom))
                break;
            points -= 0.25;
        }
    }
    font.setPointSizeF(points);
    return font;
}

void QuestionView::sizeSurface() {
    // The surface ends a little below the last row's line; with no rows, below the template's.
    constexpr int belowTheLastPlace = textTop + textHeight + surfaceMargin - RowPitch;
    m_surface->resize(m_surface->width(), Px(placeTop(m_places + 1) + belowTheLastPlace));
}

void QuestionView::placeSurface() {
    m_surface->move(m_surface->x(), Px(m_surfaceTop - HiddenTop));
}

void QuestionView::moveSurfaceTop(int twips) {
    m_surfaceTop += twips;
    placeSurface();
    makeRowsInSight();
    updateScrollBar();
}

void QuestionView::placeStops() {
    // Inside a row taller than the frame, a step every few answers puts that answer at the
    // frame's top, as a row's question stands there at its own step.
    constexpr int answersAStep = 4;
    m_stops.clear();
    m_stops.push_back(0);
    std::size_t row = 0;
    for (int p = 1; p <= m_places; ++p) {
        const int top = placeTop(p) - placeTop(1);
        if (p > 1)
            m_stops.push_back(top);
        const bool isRow = row < m_rows.size() && placeOf(int(row + 1)) == p;
        if (!isRow)
            continue;
        const int answers = int(m_rows[row++].question.answers.size());
        if (placeTop(p + 1) - placeTop(p) <= frameHeight())
            continue;
        // The frame's top in the gap above answer k.
        for (int k = answersAStep; k < answers; k += answersAStep)
            m_stops.push_back(placeTop(p) + answerLinesTop + AnswerPitch * (k - 1) +
                              answerLineHeight - HiddenTop);
    }
}

int QuestionView::lastScrollStep() const {
    // The fewest steps down after which the surface's bottom is in the frame; what stands above
    // the frame at the top is never shown.
    const int surfaceHeight = m_surface->height() * TwipsPerPixel - HiddenTop;
    const int over = surfaceHeight - frameHeight();
    if (over <= 0)
        return 0;
    const auto at = std::lower_bound(m_stops.begin(), m_stops.end(), over);
    return std::min(int(m_stops.size()) - 1, int(at - m_stops.begin()));
}

int QuestionView::currentStep() const {
    const auto above = std::upper_bound(m_stops.begin(), m_stops.end(), -m_surfaceTop);
    return std::max(0, int(above - m_stops.begin()) - 1);
}

int QuestionView::stepsInFrame(bool down) const {
    // The steps within a frame's height of the current one; one at least.
    const int from = currentStep();
    int steps = 0;
    if (down) {
        while (from + steps + 1 < int(m_stops.size()) &&
               stepTop(from + steps + 1) - stepTop(from) <= frameHeight())
            ++steps;
    } else {
        while (from - steps - 1 >= 0 && stepTop(from) - stepTop(from - steps - 1) <= frameHeight())
            ++steps;
    }
    return std::max(1, steps);
}

bool QuestionView::canScrollUp() const {
    return m_surfaceTop < 0;
}

bool QuestionView::canScrollDown() const {
    return m_surfaceTop > -stepTop(lastScrollStep());
}

void QuestionView::scrollToStep(int step) {
    const int target = -stepTop(std::clamp(step, 0, lastScrollStep()));
    if (target != m_surfaceTop)
        moveSurfaceTop(target - m_surfaceTop);
}

void QuestionView::scrollRows(int rows) {
    if ((rows < 0 && canScrollUp()) || (rows > 0 && canScrollDown()))
        scrollToStep(currentStep() + rows);
}

void QuestionView::keepWithinTheRows() {
    const int lowest = -stepTop(lastScrollStep());
    const int top = std::clamp(m_surfaceTop, lowest, 0);
    if (top != m_surfaceTop) {
        m_surfaceTop = top;
        placeSurface();
    }
}

void QuestionView::updateScrollBar() {
    const QSignalBlocker quiet(m_scrollBar);
    const int last = lastScrollStep();
    m_scrollBar->setRange(0, last);
    m_scrollBar->setPageStep(stepsInFrame(true));
    m_scrollBar->setValue(std::clamp(currentStep(), 0, last));
    m_scrollBar->setEnabled(last > 0);
    emit scrolled();
}

void QuestionView::wheelEvent(QWheelEvent* event) {
    // Notches add up, so a wheel or touchpad that reports parts of a notch moves as far; a turn
    // the other way starts afresh.
    const int delta = event->angleDelta().y();
    if ((delta > 0) != (m_wheelDelta > 0))
        m_wheelDelta = 0;
    m_wheelDelta += delta;
    const int notches = m_wheelDelta / wheelNotch;
    m_wheelDelta -= notches * wheelNotch;
    // Turned away from the user the wheel shows the rows above, as the upper arrow does;
    // toward the user, the rows below.
    scrollRows(-notches);
    event->accept();
}

std::pair<const QWidget*, int> QuestionView::rowControlOf(const QWidget* widget) const {
    for (; widget && widget != m_surface; widget = widget->parentWidget()) {
        const auto found = m_rowOf.find(widget);
        if (found != m_rowOf.end())
            return {widget, found->second};
    }
    return {nullptr, 0};
}

int QuestionView::rowOf(const QWidget* widget) const {
    // The row of a control that holds the widget: the widget itself, or the editor of a text
    // box and its parts.
    return rowControlOf(widget).second;
}

bool QuestionView::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go from row to row even where the next row is not made yet: it is made
    // and takes the focus. Everything else goes by the window's order.
    QWidget* focus = QApplication::focusWidget();
    const int i = rowOf(focus);
    int target = 0;
    if (next && focus == m_surface && rowCount() > 0)
        target = 1;
    else if (next && i > 0 && i < rowCount() && focus == m_rows[std::size_t(i - 1)].save)
        target = i + 1;
    else if (!next && i > 1 && (focus == m_rows[std::size_t(i - 1)].text ||
                                    m_rows[std::size_t(i - 1)].text->isAncestorOf(focus)))
        target = i - 1;
    if (target == 0)
        return QFrame::focusNextPrevChild(next);
    Row& row = makeRow(target);
    if (next) {
        QWidget* question = row.text->editor() ? static_cast<QWidget*>(row.text->editor())
                                               : static_cast<QWidget*>(row.text);
        question->setFocus(Qt::TabFocusReason);
    } else {
        row.save->setFocus(Qt::BacktabFocusReason);
    }
    return true;
}

bool QuestionView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // An answer list without the focus lets the wheel scroll the view.
        if (static_cast<QWidget*>(watched)->hasFocus())
            return false;
        event->ignore();
        return true;
    }
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return QFrame::eventFilter(watched, event);
    const auto* focus = static_cast<QFocusEvent*>(event);
    // Opening a list's drop-down, or the switch to another window, keeps the list's focus
    // within its own window: no focus event of the answer lists.
    if (focus->reason() == Qt::PopupFocusReason || focus->reason() == Qt::ActiveWindowFocusReason)
        return false;
    const int i = rowOf(static_cast<QWidget*>(watched));
    if (i == 0)
        return false;
    if (event->type() == QEvent::FocusIn) {
        highlightQuestion(i);
    } else {
        // The drop-down takes the keyboard while it is open; the list still has the focus.
        const QWidget* now = QApplication::focusWidget();
        if (!now || now->window() != m_rows[std::size_t(i - 1)].answers->view()->window())
            clearHighlight(i);
    }
    return false;
}

void QuestionView::highlightQuestion(int i) {
    setTextColours(m_rows[std::size_t(i - 1)].text, highlightText, highlightField);
}

void QuestionView::clearHighlight(int i) {
    setTextColours(m_rows[std::size_t(i - 1)].text, plainText, plainField);
}
