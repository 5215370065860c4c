#include "screen_tests.h"
#include "screens_fixture.h"

#include "bank/test_selection.h"
#include "screens/answer_line_box.h"
#include "screens/question_text_box.h"
#include "screens/question_view.h"
#include "screens/test_screen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>

namespace {

const QColor blue(0, 0, 255);
const QColor yellow(255, 255, 0);
const QColor black(0, 0, 0);
const QColor white(255, 255, 255);
// The surface stands this far above the frame's top when the first row shows, in pixels.
constexpr int hidden = QuestionView::HiddenTop / 15;
// A row of the fixture's questions, each with three answers listed under it, in twips and pixels.
constexpr int rowTwips = QuestionView::RowPitch + 3 * QuestionView::AnswerPitch;
constexpr int pitch = rowTwips / 15;

} // namespace

class QuestionViewTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolderFixture> m_fixture;
    RecordedServices m_recorded;
    TestSelection m_selection;
    std::unique_ptr<TestScreen> m_form;

    void open(std::int16_t count, const char* group = "Alfa") {
        m_selection = TestSelection{group, count};
        m_form = OpenTestScreen(m_fixture->folder(), m_selection, m_recorded);
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    template <typename Control> Control* row(const char* family, int i) const {
        return Child<Control>(m_form.get(), QStringLiteral("%1_%2").arg(family).arg(i));
    }
    QWidget* surface() const {
        return Child<QWidget>(m_form.get(), QStringLiteral("questionSurface"));
    }
    QuestionView* view() const {
        return Child<QuestionView>(m_form.get(), QStringLiteral("questionView"));
    }
    // A test of 300 rows, built.
    void openLongTest() {
        m_fixture->addGroup("Muchas", 300);
        open(300, "Muchas");
        press("buildButton");
        QCOMPARE(view()->rowCount(), 300);
    }
    // The row that holds the keyboard focus; 0 for none.
    static int focusedRow() {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            const QString name = w->objectName();
            if (name.startsWith(QStringLiteral("questionBox_")) ||
                name.startsWith(QStringLiteral("answerList_")) ||
                name.startsWith(QStringLiteral("answerLine_")))
                return name.section(QLatin1Char('_'), 1, 1).toInt();
        }
        return 0;
    }
    void press(const char* name) {
        QTest::mouseClick(Child<QPushButton>(m_form.get(), QString::fromLatin1(name)),
                          Qt::LeftButton);
    }
    static QColor textColour(const QWidget* box) { return box->palette().color(QPalette::Text); }
    static QColor fieldColour(const QWidget* box) { return box->palette().color(QPalette::Base); }
    int rowsMade(const char* family) const {
        int count = 0;
        for (QWidget* widget : m_form->findChildren<QWidget*>()) {
            if (widget->objectName().startsWith(QString::fromLatin1(family) + QLatin1Char('_')) &&
                widget->objectName() != QString::fromLatin1(family) + QStringLiteral("_0"))
                ++count;
        }
        return count;
    }

private slots:
    void init() {
        m_fixture = std::make_unique<ProgramFolderFixture>();
        m_recorded = RecordedServices();
    }
    void cleanup() {
        m_form.reset();
        m_fixture.reset();
    }

    void beforeTheFirstBuildOnlyTheTemplateLineShows() {
        open(3);
        QCOMPARE(Child<QWidget>(m_form.get(), QStringLiteral("questionView"))->geometry(),
                 PixelsOf(120, 3000, 10215, 4695));
        QCOMPARE(surface()->geometry(), PixelsOf(0, -QuestionView::HiddenTop, 10215, 6495));
        QCOMPARE(surface()->palette().color(QPalette::Window), white);
        QVERIFY(!row<QLabel>("rowNumber", 0)->isVisible());
        QVERIFY(!row<QuestionTextBox>("questionBox", 0)->isVisible());
        QVERIFY(!row<QComboBox>("answerList", 0)->isVisible());
        QVERIFY(row<QWidget>("rowLine", 0)->isVisible());
        // From 120 to 10050 once the first picks are drawn.
        QCOMPARE(row<QWidget>("rowLine", 0)->geometry(), QRect(8, 112, 670 - 8, 1));
    }

    void aBuildOfThreeRowsPlacesEachRowOnePitchBelowTheLast() {
        open(3);
        press("buildButton");
        QVERIFY(m_form->TestBuilt());
        for (int i = 1; i <= 3; ++i) {
            const int below = rowTwips * (i - 1);
            auto* label = row<QLabel>("rowNumber", i);
            QVERIFY(label && label->isVisible());
            QCOMPARE(label->text(), QStringLiteral("%1-").arg(i));
            QCOMPARE(label->geometry(), PixelsOf(120, 2040 + below, 735, 615));
            QCOMPARE(row<QuestionTextBox>("questionBox", i)->geometry(),
                     PixelsOf(600, 1800 + below, 9375, 615));
            QCOMPARE(row<QComboBox>("answerList", i)->geometry(),
                     PixelsOf(600, 2400 + below, 8955, 390));
            auto* save = row<QPushButton>("saveToBankButton", i);
            QVERIFY(save && save->isVisible());
            QCOMPARE(save->geometry(), PixelsOf(9600, 2400 + below, 375, 390));
            QVERIFY(!save->icon().isNull());
            QCOMPARE(save->accessibleName(),
                     QStringLiteral("Guardar en el banco la pregunta %1").arg(i));
            QVERIFY(save->toolTip().contains(QStringLiteral("pregunta %1").arg(i)));
            // Under the three answers.
            QCOMPARE(row<QWidget>("rowLine", i)->geometry(),
                     QRect(8, (2880 + 900 + below) / 15, 662, 1));
            QVERIFY(row<QuestionTextBox>("questionBox", i)->isVisible());
            QVERIFY(row<QComboBox>("answerList", i)->isVisible());
            // Three answers, each with the added blank, in a drawn order.
            auto* answers = row<QComboBox>("answerList", i);
            QCOMPARE(answers->count(), 3);
            QCOMPARE(answers->currentText(), QString()); // nothing picked yet
            const QString question = row<QuestionTextBox>("questionBox", i)->text();
            QVERIFY(question.startsWith(QStringLiteral("Pregunta ")));
            const QString n = question.mid(9);
            QStringList items = {answers->itemText(0), answers->itemText(1), answers->itemText(2)};
            items.sort();
            QCOMPARE(items, QStringList({" Respuesta " + n + "A", " Respuesta " + n + "B",
                                         " Respuesta " + n + "C"}));
            // The answers listed under the list in its order, lettered as in the document, the
            // right one (the file's first answer) bold and ticked.
            const TestQuestion shown = view()->shownQuestion(i);
            for (int k = 0; k < 3; ++k) {
                auto* line = Child<AnswerLineBox>(m_form.get(),
                                                  QStringLiteral("answerLine_%1_%2").arg(i).arg(k + 1));
                QVERIFY(line && line->isVisible());
                QCOMPARE(line->geometry(), PixelsOf(600, 2820 + 300 * k + below, 9375, 270));
                QCOMPARE(line->letter(), QString(QChar(u'a' + k)) + QLatin1Char(')'));
                QCOMPARE(QLatin1Char(' ') + line->text(), answers->itemText(k));
                const bool right = answers->itemText(k).endsWith(QLatin1Char('A'));
                QCOMPARE(line->isRight(), right);
                QCOMPARE(right, k == shown.rightAnswer);
                QCOMPARE(line->font().bold(), right);
                QCOMPARE(line->accessibleName(),
                         QStringLiteral("Respuesta %1 de la pregunta %2").arg(QChar(u'a' + k)).arg(i) +
                             (right ? QStringLiteral(", la correcta") : QString()));
            }
            QVERIFY(!Child<AnswerLineBox>(m_form.get(), QStringLiteral("answerLine_%1_4").arg(i)));
        }
        QVERIFY(!row<QLabel>("rowNumber", 4));
        // 1765 + 2100 * 3 = 8065 twips, 537.67 pixels.
        QCOMPARE(surface()->height(), 538);
        // No empty band above the first row: its line just inside the frame's top, then its
        // question a few pixels below it.
        QWidget* inside = Child<QWidget>(m_form.get(), QStringLiteral("questionViewInside"));
        const int lineTop = row<QWidget>("rowLine", 0)->mapTo(inside, QPoint(0, 0)).y();
        const int questionTop =
            row<QuestionTextBox>("questionBox", 1)->mapTo(inside, QPoint(0, 0)).y();
        QVERIFY2(
            lineTop > 0 && lineTop < questionTop && questionTop <= 16,
            qPrintable(QStringLiteral("line at %1, question at %2").arg(lineTop).arg(questionTop)));
    }

    void aBuildOfNoRowsSizesTheSurfaceForNone() {
        open(0);
        press("buildButton");
        QVERIFY(m_form->TestBuilt());
        QCOMPARE(rowsMade("questionBox"), 0);
        QCOMPARE(surface()->height(), 118); // 1765 twips
        QVERIFY(row<QWidget>("rowLine", 0)->isVisible());
    }

    QPushButton* button(const char* name) const {
        return Child<QPushButton>(m_form.get(), QString::fromLatin1(name));
    }
    QScrollBar* scrollBar() const {
        return Child<QScrollBar>(m_form.get(), QStringLiteral("questionScrollBar"));
    }

    void theArrowsScrollARowAPressWithinTheRowsAndStopAtTheEnds() {
        open(5);
        press("buildButton");
        // 12265 twips of surface, 10675 below the frame's top, in 4635 of frame: three steps
        // down show the last row.
        QVERIFY(!button("scrollUp")->isEnabled());
        QVERIFY(button("scrollDown")->isEnabled());
        press("scrollUp");
        QCOMPARE(surface()->y(), -hidden);
        // At each row's step the row above ends above the frame: not a pixel of its last answer
        // shows at the frame's top.
        QWidget* inside = Child<QWidget>(m_form.get(), QStringLiteral("questionViewInside"));
        for (int i = 1; i <= 3; ++i) {
            press("scrollDown");
            QWidget* last = Child<QWidget>(m_form.get(), QStringLiteral("answerLine_%1_3").arg(i));
            QVERIFY(last->mapTo(inside, QPoint(0, last->height())).y() <= 0);
            QVERIFY(row<QuestionTextBox>("questionBox", i + 1)->mapTo(inside, QPoint(0, 0)).y() > 0);
        }
        for (int k = 0; k < 10; ++k)
            press("scrollDown");
        QCOMPARE(surface()->y(), -hidden - 3 * pitch);
        QVERIFY(!button("scrollDown")->isEnabled());
        QVERIFY(button("scrollUp")->isEnabled());
        const QRect lastRow =
            row<QComboBox>("answerList", 5)->geometry().translated(surface()->pos());
        QVERIFY(Child<QWidget>(m_form.get(), QStringLiteral("questionViewInside"))
                    ->rect()
                    .contains(lastRow));
        press("scrollUp");
        QCOMPARE(surface()->y(), -hidden - 2 * pitch);
        QVERIFY(button("scrollDown")->isEnabled());
        for (int k = 0; k < 10; ++k)
            press("scrollUp");
        QCOMPARE(surface()->y(), -hidden);
        QVERIFY(!button("scrollUp")->isEnabled());
    }

    void theScrollBarShowsWhereTheTestIsAndMovesIt() {
        open(5);
        press("buildButton");
        QScrollBar* bar = scrollBar();
        QVERIFY(bar && bar->isVisible());
        // Beside the rows, inside the frame, over no field of a row.
        QWidget* frame = view();
        QVERIFY(frame->contentsRect().contains(bar->geometry()));
        const QRect answers = row<QComboBox>("answerList", 1)->geometry();
        QVERIFY(bar->x() >=
                Child<QWidget>(m_form.get(), QStringLiteral("questionViewInside"))->x() +
                    answers.right() + 1);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 3);
        QCOMPARE(bar->value(), 0);
        press("scrollDown");
        QCOMPARE(bar->value(), 1);
        bar->setValue(3);
        QCOMPARE(surface()->y(), -hidden - 3 * pitch);
        QVERIFY(!button("scrollDown")->isEnabled());
        TurnWheelOver(view(), 120);
        QCOMPARE(bar->value(), 2);
        // A test that fits the frame has nothing to scroll.
        open(2);
        press("buildButton");
        QCOMPARE(scrollBar()->maximum(), 0);
        QVERIFY(!scrollBar()->isEnabled());
        QVERIFY(!button("scrollDown")->isEnabled());
        QVERIFY(!button("scrollUp")->isEnabled());
    }

    void aRebuildReplacesTheRowsAndKeepsTheScrollPosition() {
        open(5);
        press("buildButton");
        row<QuestionTextBox>("questionBox", 2)->setText(QStringLiteral("editada"));
        press("scrollDown");
        press("buildButton");
        QCOMPARE(surface()->y(), -hidden - pitch);
        QCOMPARE(rowsMade("rowNumber"), 5);
        QCOMPARE(rowsMade("questionBox"), 5);
        QCOMPARE(rowsMade("answerList"), 5);
        QCOMPARE(rowsMade("rowLine"), 5);
        QCOMPARE(m_form->findChildren<AnswerLineBox*>().size(), 15);
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(row<QLabel>("rowNumber", i)->text(), QStringLiteral("%1-").arg(i));
            QVERIFY(row<QuestionTextBox>("questionBox", i)->text().startsWith("Pregunta "));
        }
        QCOMPARE(surface()->height(), 818); // 1765 + 2100 * 5 twips
    }

    void aShorterRebuildBringsTheSurfaceBackWithinItsRows() {
        m_fixture->addGroup("Muchas", 20);
        open(20, "Muchas");
        press("buildButton");
        scrollBar()->setValue(scrollBar()->maximum());
        QVERIFY(surface()->y() < -1000);
        // The same screen, asked for fewer rows by the next "ACEPTAR".
        m_selection.QuestionCount = 2;
        m_form->takeSelection();
        press("buildButton");
        QCOMPARE(view()->rowCount(), 2);
        // Two rows fit the frame (5965 twips of surface, 4375 below the frame's top, in 4635):
        // back at the top.
        QCOMPARE(surface()->y(), -hidden);
        QVERIFY(row<QuestionTextBox>("questionBox", 2)->isVisible());
        QVERIFY(!button("scrollDown")->isEnabled());
    }

    void anAnswerListWithTheFocusHighlightsItsQuestion() {
        open(5);
        press("buildButton");
        auto* text = row<QuestionTextBox>("questionBox", 2);
        auto* answers = row<QComboBox>("answerList", 2);
        QCOMPARE(textColour(text), black);

        // A click opens the list and gives it the focus.
        QTest::mouseClick(answers, Qt::LeftButton);
        QTRY_VERIFY(answers->view()->isVisible());
        QCOMPARE(textColour(text), blue);
        QCOMPARE(fieldColour(text), yellow);
        // Picking an answer closes the list; the focus stays and so does the highlight.
        QTest::keyClick(answers->view(), Qt::Key_Return);
        QTRY_VERIFY(!answers->view()->isVisible());
        QCOMPARE(textColour(text), blue);

        press("scrollDown");
        QCOMPARE(textColour(text), black);
        QCOMPARE(fieldColour(text), white);

        // The question's own text box takes the focus without a colour.
        QTest::mouseClick(text, Qt::LeftButton);
        QVERIFY(text->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(textColour(text), black);
        QCOMPARE(textColour(text->editor()->viewport()), black);
        // The keyboard reaches the answers from the question, and highlights as the mouse does;
        // the editor shows the box's colours.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), answers);
        QCOMPARE(textColour(text), blue);
        QCOMPARE(fieldColour(text->editor()->viewport()), yellow);
        // Then each answer's line, in the list's order, which keeps the question highlighted as
        // the list does, its "Guardar en el banco", and the next row.
        const auto answerLine = [this](int k) {
            return Child<AnswerLineBox>(m_form.get(), QStringLiteral("answerLine_2_%1").arg(k));
        };
        for (int k = 1; k <= 3; ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(answerLine(k)->isAncestorOf(QApplication::focusWidget()));
            QCOMPARE(textColour(text), blue);
        }
        auto* save = row<QPushButton>("saveToBankButton", 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), save);
        QCOMPARE(textColour(text), blue);
        QTest::keyClick(save, Qt::Key_Tab);
        QVERIFY(row<QuestionTextBox>("questionBox", 3)->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(textColour(text), black);
        // And back: Shift+Tab stops at the button, the answers and the list of row 2 again,
        // then at its question.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), save);
        for (int k = 3; k >= 1; --k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), answerLine(k)->editor());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), answers);
        QTest::keyClick(answers, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), text->editor());
    }

    void aQuestionTextBoxKeepsItsTextWhenItsEditorIsMade() {
        QWidget window;
        window.resize(700, 100);
        auto* before = new QPushButton(QStringLiteral("antes"), &window);
        auto* box = new QuestionTextBox(&window);
        box->setGeometry(40, 40, 625, 41);
        const QString text = QStringLiteral("Primera línea\nsegunda, tras un LF");
        box->setText(text);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(!box->editor());
        QCOMPARE(box->text(), text);

        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(box->editor());
        QCOMPARE(QApplication::focusWidget(), box->editor());
        QCOMPARE(box->editor()->geometry(), box->rect());
        QCOMPARE(box->editor()->toPlainText(), text);
        QTest::keyClick(box->editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(box->editor(), QStringLiteral("!"));
        QCOMPARE(box->text(), text + QLatin1Char('!'));
        // Tab leaves the text box, as in every text box of the screens.
        QTest::keyClick(box->editor(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), before);
        box->setText(QStringLiteral("nueva"));
        QCOMPARE(box->text(), QStringLiteral("nueva"));

        // A first press that makes the editor goes on as a drag in it, selecting.
        auto* other = new QuestionTextBox(&window);
        other->setGeometry(40, 0, 625, 41);
        other->setText(QStringLiteral("seleccionar arrastrando"));
        other->show();
        QTest::mousePress(other, Qt::LeftButton, {}, QPoint(6, 10));
        QTest::mouseMove(other, QPoint(200, 10));
        QTest::mouseRelease(other, Qt::LeftButton, {}, QPoint(200, 10));
        QVERIFY(other->editor());
        QCOMPARE(QApplication::focusWidget(), other->editor());
        QVERIFY(other->editor()->textCursor().hasSelection());
    }

    void theWordButtonTypesTheQuestionsAsEdited() {
        open(2);
        press("buildButton");
        auto* first = row<QuestionTextBox>("questionBox", 1);
        QTest::mouseClick(first, Qt::LeftButton);
        QVERIFY(first->editor());
        first->editor()->selectAll();
        QTest::keyClicks(first->editor(), QStringLiteral("¿Otra?"));
        const QString second = row<QuestionTextBox>("questionBox", 2)->text();
        const QString answer = row<QComboBox>("answerList", 2)->itemText(0);
        // An answer edited in its line under the question, as a question is edited.
        auto* edited = Child<AnswerLineBox>(m_form.get(), QStringLiteral("answerLine_1_2"));
        const QString answer1Before = row<QComboBox>("answerList", 1)->itemText(1);
        QTest::mouseClick(edited, Qt::LeftButton, {}, QPoint(edited->width() / 2, 5));
        QVERIFY(edited->editor() && edited->editor()->hasFocus());
        edited->editor()->selectAll();
        QTest::keyClicks(edited->editor(), QStringLiteral("Otra respuesta"));
        QCOMPARE(row<QComboBox>("answerList", 1)->itemText(1), QStringLiteral(" Otra respuesta"));
        // Undone and done again, the list follows the line.
        const QString before = answer1Before;
        QTest::keyClick(edited->editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(QLatin1Char(' ') + edited->text(), before);
        QCOMPARE(row<QComboBox>("answerList", 1)->itemText(1), before);
        QTest::keyClick(edited->editor(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(view()->shownQuestion(1).answers[1], " Otra respuesta");
        press("documentButton");

        const std::vector<std::string>& lines = m_recorded.operations.lines();
        auto typed = [&](const QString& text) {
            const std::string line =
                "TypeText(" + RecordingDocumentOperations::quoted(text.toStdString() + "\r") + ")";
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        QVERIFY(typed(QStringLiteral("1.\t¿Otra?")));
        QVERIFY(typed(QStringLiteral("2.\t") + second));
        // The label is typed apart; the answer follows its TAB without its leading blank.
        QVERIFY(typed(QStringLiteral("\t") + answer.mid(1)));
        QVERIFY(typed(QStringLiteral("\tOtra respuesta")));
        QVERIFY(!typed(QStringLiteral("3.\t")));
    }

    void aLongTestMakesTheRowsInSightAndTheOthersAsTheyScrollIn() {
        openLongTest();
        // The rows in the frame, one more, and the last row.
        QVERIFY(row<QuestionTextBox>("questionBox", 1)->isVisible());
        QVERIFY(row<QuestionTextBox>("questionBox", 300));
        QVERIFY(!row<QuestionTextBox>("questionBox", 100));
        QVERIFY(rowsMade("questionBox") < 10);
        QCOMPARE(surface()->height(), 42118); // 1765 + 2100 × 300 twips

        for (int k = 0; k < 99; ++k)
            press("scrollDown");
        auto* hundredth = row<QuestionTextBox>("questionBox", 100);
        QVERIFY(hundredth && hundredth->isVisible());
        const int place100 = 1200 + rowTwips * 99;
        QCOMPARE(hundredth->geometry(), PixelsOf(600, 600 + place100, 9375, 615));
        QCOMPARE(row<QLabel>("rowNumber", 100)->text(), QStringLiteral("100-"));
        QCOMPARE(row<QLabel>("rowNumber", 100)->geometry(),
                 PixelsOf(120, 840 + place100, 735, 615));
        QCOMPARE(row<QComboBox>("answerList", 100)->count(), 3);
        QCOMPARE(row<QComboBox>("answerList", 100)->currentIndex(), -1);
        QCOMPARE(row<QWidget>("rowLine", 100)->geometry(),
                 QRect(8, (1680 + 900 + place100) / 15, 662, 1));
        QVERIFY(!row<QuestionTextBox>("questionBox", 150));

        // The document has every question once, in order: edited, made and never made.
        const QString original = hundredth->text();
        hundredth->setText(QStringLiteral("editada"));
        press("documentButton");
        const QRegularExpression questionLine(
            QStringLiteral("^TypeText\\(\"(\\d+)\\.\\\\t(.*)\\\\r\"\\)$"));
        QStringList texts;
        int answerLists = 0;
        for (const std::string& line : m_recorded.operations.lines()) {
            const QString typed = QString::fromStdString(line);
            const QRegularExpressionMatch question = questionLine.match(typed);
            if (question.hasMatch()) {
                QCOMPARE(question.captured(1).toInt(), texts.size() + 1);
                texts.append(question.captured(2));
            }
            answerLists += typed.startsWith(QStringLiteral("TypeText(\"a)")) ? 1 : 0;
        }
        QCOMPARE(texts.size(), 300);
        QCOMPARE(answerLists, 300);
        QCOMPARE(texts[99], QStringLiteral("editada"));
        texts[99] = original;
        QStringList all;
        for (int n = 1; n <= 300; ++n)
            all.append(QStringLiteral("Pregunta %1").arg(n));
        texts.sort();
        all.sort();
        QCOMPARE(texts, all);
    }

    void aBuildFarDownMakesTheRowsThereAndTheKeyboardStillStartsAtRowOne() {
        openLongTest();
        for (int k = 0; k < 200; ++k)
            press("scrollDown");
        press("buildButton");
        QCOMPARE(surface()->y(), -200 * pitch - hidden);
        QVERIFY(row<QuestionTextBox>("questionBox", 200)->isVisible());
        QVERIFY(!row<QuestionTextBox>("questionBox", 1));

        surface()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(surface(), Qt::Key_Tab);
        QCOMPARE(focusedRow(), 1);
        QVERIFY(row<QuestionTextBox>("questionBox", 1)->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), surface());
    }

    void tabAndShiftTabGoFromRowToRowThroughRowsNotMadeYet() {
        openLongTest();
        int lastInSight = 1;
        while (row<QComboBox>("answerList", lastInSight + 1))
            ++lastInSight;
        QVERIFY(lastInSight < 20);
        row<QPushButton>("saveToBankButton", lastInSight)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedRow(), lastInSight + 1);
        QVERIFY(row<QuestionTextBox>("questionBox", lastInSight + 1)
                    ->isAncestorOf(QApplication::focusWidget()));

        // Back from "Inicio": the last row, then the row before it, highlighted.
        Child<QPushButton>(m_form.get(), QStringLiteral("buildButton"))
            ->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), row<QPushButton>("saveToBankButton", 300));
        for (int k = 3; k >= 1; --k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QVERIFY(Child<AnswerLineBox>(m_form.get(), QStringLiteral("answerLine_300_%1").arg(k))
                        ->isAncestorOf(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), row<QComboBox>("answerList", 300));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(
            row<QuestionTextBox>("questionBox", 300)->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), row<QPushButton>("saveToBankButton", 299));
        QCOMPARE(textColour(row<QuestionTextBox>("questionBox", 299)), blue);
        // And forward again to "Inicio", through the question, its list, its three answers and
        // its button.
        for (int k = 0; k < 5; ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(focusedRow(), 300);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(),
                 Child<QPushButton>(m_form.get(), QStringLiteral("buildButton")));
    }

    void theWheelScrollsOneRowANotchWithinTheRows() {
        m_fixture->addGroup("Seis", 6);
        open(6, "Seis");
        press("buildButton");
        TurnWheelOver(view(), 120); // already at the top
        QCOMPARE(surface()->y(), -hidden);
        TurnWheelOver(view(), -120);
        QCOMPARE(surface()->y(), -hidden - pitch);
        // Parts of a notch add up.
        TurnWheelOver(view(), -60);
        QCOMPARE(surface()->y(), -hidden - pitch);
        TurnWheelOver(view(), -60);
        QCOMPARE(surface()->y(), -hidden - 2 * pitch);
        // Ten notches at once stop with the last row in the frame: 14365 twips of surface,
        // 12775 below the frame's top, in 4635 of frame.
        TurnWheelOver(view(), -1200);
        QCOMPARE(surface()->y(), -hidden - 4 * pitch);
        TurnWheelOver(view(), 240);
        QCOMPARE(surface()->y(), -hidden - 2 * pitch);
    }

    void theWheelChangesOnlyTheFieldWithTheFocusAndScrollsPastTheOthers() {
        m_fixture->addGroup("Seis", 6);
        open(6, "Seis");
        press("buildButton");
        auto* question = row<QuestionTextBox>("questionBox", 1);
        question->setText(QStringLiteral("una\ndos\ntres\ncuatro\ncinco\nseis\nsiete\nocho"));
        QTest::mouseClick(question, Qt::LeftButton);
        QPlainTextEdit* editor = question->editor();
        QVERIFY(editor && editor->hasFocus());
        // The question with the focus scrolls its own text.
        TurnWheelOver(editor->viewport(), -120);
        const int scrolled = editor->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        QCOMPARE(surface()->y(), -hidden);

        auto* answers = row<QComboBox>("answerList", 2);
        answers->setFocus(Qt::TabFocusReason);
        // The answer list with the focus takes the wheel as a list does.
        TurnWheelOver(answers, -120);
        QCOMPARE(answers->currentIndex(), 0);
        QCOMPARE(surface()->y(), -hidden);
        TurnWheelOver(editor->viewport(), -120);
        QCOMPARE(editor->verticalScrollBar()->value(), scrolled);
        QCOMPARE(surface()->y(), -hidden - pitch);
        TurnWheelOver(row<QComboBox>("answerList", 3), -120);
        QCOMPARE(row<QComboBox>("answerList", 3)->currentIndex(), -1);
        QCOMPARE(surface()->y(), -hidden - 2 * pitch);
        // An answer's line scrolls the view too, its editor made or not.
        TurnWheelOver(Child<AnswerLineBox>(m_form.get(), QStringLiteral("answerLine_4_1")), 120);
        QCOMPARE(surface()->y(), -hidden - pitch);
        TurnWheelOver(Child<AnswerLineBox>(m_form.get(), QStringLiteral("answerLine_2_1")), -120);
        QCOMPARE(surface()->y(), -hidden - 2 * pitch);
        QCOMPARE(answers->currentIndex(), 0);
    }

    // Rows of no answer, one, four and twenty-six answers, each as tall as its answers make it,
    // the right answer (a "*" line or the first) ticked wherever the shuffle put it, and the
    // keyboard and the ends of the scroll working over rows of unlike heights.
    void rowsOfAnyNumberOfAnswersStandOneUnderTheOther() {
        const std::filesystem::path group = m_fixture->root() / "Preguntas" / "Varias";
        std::string many;
        for (int k = 0; k < 26; ++k)
            many += std::string(k == 20 ? "*" : "") + "Opcion " + char('A' + k) + "\r\n";
        WriteFile(group / "q0.txt", "id\r\n\r\nSin respuestas\r\n");
        WriteFile(group / "q1.txt", "id\r\n\r\nUna\r\nSola, y una respuesta tan larga que no cabe en la linea de la fila: sigue y sigue hasta el final de la casilla y mas alla\r\n");
        WriteFile(group / "q4.txt", "id\r\n\r\nCuatro\r\nW\r\nX\r\n*Y\r\nZ\r\n");
        WriteFile(group / "q26.txt", "id\r\n\r\nVeintiseis\r\n" + many);
        for (int k = 0; k < 8; ++k)
            WriteFile(group / ("r" + std::to_string(k) + ".txt"),
                      "id\r\n\r\nRelleno\r\nR1\r\nR2\r\n");
        open(12, "Varias");
        {
            // The question without answers is said once, and still shown.
            MessageBoxAnswer ok(QMessageBox::Ok);
            press("buildButton");
            QVERIFY(ok.seen);
        }
        QCOMPARE(view()->rowCount(), 12);
        // The right answers by their text, as the files mark them.
        const std::map<std::string, std::string> right = {
            {"Una", " Sola, y una respuesta tan larga que no cabe en la linea de la fila: sigue y sigue hasta el final de la casilla y mas alla"}, {"Cuatro", " Y"}, {"Veintiseis", " Opcion U"}, {"Relleno", " R1"}};

        // A notice leaves the window without the keyboard, offscreen.
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QWidget* inside = Child<QWidget>(m_form.get(), QStringLiteral("questionViewInside"));
        surface()->setFocus(Qt::TabFocusReason);
        int top = 1200; // row 1's place, under the template row's
        for (int i = 1; i <= 12; ++i) {
            // The keyboard reaches every row, made or not yet.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto* text = row<QuestionTextBox>("questionBox", i);
            QVERIFY(text && text->isAncestorOf(QApplication::focusWidget()));
            const TestQuestion shown = view()->shownQuestion(i);
            const int answers = int(shown.answers.size());
            QCOMPARE(text->geometry(), PixelsOf(600, 600 + top, 9375, 615));
            QCOMPARE(row<QWidget>("rowLine", i)->geometry().y(), (1680 + 300 * answers + top) / 15);
            QCOMPARE(m_form->findChildren<AnswerLineBox*>(
                                QRegularExpression(QStringLiteral("^answerLine_%1_").arg(i)))
                         .size(),
                     answers);
            for (int k = 0; k < answers; ++k) {
                auto* line = Child<AnswerLineBox>(
                    m_form.get(), QStringLiteral("answerLine_%1_%2").arg(i).arg(k + 1));
                QCOMPARE(QLatin1Char(' ') + line->text(), QString::fromStdString(shown.answers[k]));
                QCOMPARE(line->isRight(), shown.answers[k] == right.at(shown.text));
                QCOMPARE(line->letter(), QString(QChar(u'a' + k)) + QLatin1Char(')'));
                // A text longer than its line shows whole under the mouse.
                QCOMPARE(line->toolTip(), line->text().size() > 50 ? line->text() : QString());
            }
            top += 1200 + 300 * answers;
            // Through the row to its button, each control in sight as it takes the focus (the
            // question's top at least, as a row taller than the frame shows its top first).
            for (int step = 0; step < 30; ++step) {
                QWidget* now = QApplication::focusWidget();
                const QRect inFrame(now->mapTo(inside, QPoint(0, 0)), now->size());
                QVERIFY2(inside->rect().contains(inFrame) ||
                             (now == text->editor() && inFrame.top() >= 0),
                         qPrintable(now->parentWidget()->objectName()));
                if (now == row<QPushButton>("saveToBankButton", i))
                    break;
                QTest::keyClick(now, Qt::Key_Tab);
            }
            QCOMPARE(QApplication::focusWidget(), row<QPushButton>("saveToBankButton", i));
        }
        QCOMPARE(surface()->height(), int(std::lround((top + 565) / 15.0)));
        // End shows the last row's line in the frame; Home the first row at the top.
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_Home);
        QTest::keyClick(view(), Qt::Key_End);
        QVERIFY(!button("scrollDown")->isEnabled());
        const QWidget* lastLine = row<QWidget>("rowLine", 12);
        QVERIFY(inside->rect().contains(QRect(lastLine->mapTo(inside, QPoint(0, 0)), lastLine->size())));
        QTest::keyClick(view(), Qt::Key_Home);
        QCOMPARE(surface()->y(), -hidden);
        // The lower arrow, pressed to the end, shows every answer of the row taller than the
        // frame whole at some step.
        QSet<QString> seen;
        for (int press = 0; press < 100; ++press) {
            for (AnswerLineBox* line : m_form->findChildren<AnswerLineBox*>()) {
                const QRect inFrame(line->mapTo(inside, QPoint(0, 0)), line->size());
                if (line->text().startsWith(QStringLiteral("Opcion")) && line->isVisible() &&
                    inside->rect().contains(inFrame))
                    seen.insert(line->text());
            }
            if (!button("scrollDown")->isEnabled())
                break;
            this->press("scrollDown");
        }
        QCOMPARE(seen.size(), 26);
    }

    void rowNumbersFromOneHundredOnFitWholeBesideTheirQuestions() {
        openLongTest();
        for (int i : {1, 9, 10, 99, 100, 250, 300}) {
            view()->moveSurfaceTop(-rowTwips * (i - 1) - view()->surfaceTop());
            auto* number = row<QLabel>("rowNumber", i);
            const int room = row<QuestionTextBox>("questionBox", i)->x() - number->x();
            const QFontMetrics metrics(number->font());
            QVERIFY(number->font().bold());
            if (i < 100) {
                // As they have always been: the digits in the room, the dash close to the box.
                QCOMPARE(number->font().pointSizeF(), 18.0);
                QVERIFY(metrics.horizontalAdvance(number->text().chopped(1)) <= room);
            } else {
                QVERIFY2(metrics.horizontalAdvance(number->text()) <= room,
                         qPrintable(number->text()));
                QVERIFY(number->font().pointSizeF() >= 12);
            }
        }
    }
};

int RunQuestionViewTests(int argc, char** argv) {
    QuestionViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "question_view_test.moc"
