#include "screen_tests.h"
#include "screens_fixture.h"

#include "bank/test_selection.h"
#include "screens/question_text_box.h"
#include "screens/test_screen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QColor blue(0, 0, 255);
const QColor yellow(255, 255, 0);
const QColor black(0, 0, 0);
const QColor white(255, 255, 255);

} // namespace

class QuestionViewTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolderFixture> m_fixture;
    RecordedServices m_recorded;
    TestSelection m_selection;
    std::unique_ptr<TestScreen> m_form;

    void open(std::int16_t count) {
        m_selection = TestSelection{"Alfa", count};
        m_form = OpenTestScreen(m_fixture->folder(), m_selection, m_recorded);
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    template <typename Control> Control* row(const char* family, int i) const {
        return Child<Control>(m_form.get(), QStringLiteral("%1_%2").arg(family).arg(i));
    }
    QWidget* surface() const {
        return Child<QWidget>(m_form.get(), QStringLiteral("questionSurface"));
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
        QCOMPARE(surface()->geometry(), PixelsOf(0, 0, 10215, 6495));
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
            const int below = 1200 * (i - 1);
            auto* label = row<QLabel>("rowNumber", i);
            QVERIFY(label && label->isVisible());
            QCOMPARE(label->text(), QStringLiteral("%1-").arg(i));
            QCOMPARE(label->geometry(), PixelsOf(120, 2040 + below, 735, 615));
            QCOMPARE(row<QuestionTextBox>("questionBox", i)->geometry(),
                     PixelsOf(600, 1800 + below, 9375, 615));
            QCOMPARE(row<QComboBox>("answerList", i)->geometry(),
                     PixelsOf(600, 2400 + below, 9375, 390));
            QCOMPARE(row<QWidget>("rowLine", i)->geometry(), QRect(8, (2880 + below) / 15, 662, 1));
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
        }
        QVERIFY(!row<QLabel>("rowNumber", 4));
        // 1765 + 1200 * 3 = 5365 twips, 357.67 pixels.
        QCOMPARE(surface()->height(), 358);
    }

    void aBuildOfNoRowsSizesTheSurfaceForNone() {
        open(0);
        press("buildButton");
        QVERIFY(m_form->TestBuilt());
        QCOMPARE(rowsMade("questionBox"), 0);
        QCOMPARE(surface()->height(), 118); // 1765 twips
        QVERIFY(row<QWidget>("rowLine", 0)->isVisible());
    }

    void scrollingMovesTheSurfaceOneStepAPressWithoutBounds() {
        open(3);
        press("scrollUp");
        QCOMPARE(surface()->y(), 80);
        press("scrollDown");
        for (int k = 0; k < 10; ++k)
            press("scrollDown");
        QCOMPARE(surface()->y(), -800); // -12000 twips
    }

    void aRebuildReplacesTheRowsAndKeepsTheScrollPosition() {
        open(3);
        press("buildButton");
        row<QuestionTextBox>("questionBox", 2)->setText(QStringLiteral("editada"));
        press("scrollDown");
        press("scrollDown");
        press("buildButton");
        QCOMPARE(surface()->y(), -160);
        QCOMPARE(rowsMade("rowNumber"), 3);
        QCOMPARE(rowsMade("questionBox"), 3);
        QCOMPARE(rowsMade("answerList"), 3);
        QCOMPARE(rowsMade("rowLine"), 3);
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(row<QLabel>("rowNumber", i)->text(), QStringLiteral("%1-").arg(i));
            QVERIFY(row<QuestionTextBox>("questionBox", i)->text().startsWith("Pregunta "));
        }
        QCOMPARE(surface()->height(), 358);
    }

    void anAnswerListWithTheFocusHighlightsItsQuestion() {
        open(3);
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
        QTest::keyClick(answers, Qt::Key_Tab);
        QVERIFY(row<QuestionTextBox>("questionBox", 3)->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(textColour(text), black);
        // And back: Shift+Tab stops at the answers of row 2 again, then at its question.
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
        press("documentButton");

        const std::vector<std::string>& lines = m_recorded.operations.lines();
        auto typed = [&](const QString& text) {
            const std::string line =
                "TypeText(" + RecordingDocumentOperations::quoted(text.toStdString() + "\r") + ")";
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        QVERIFY(typed(QStringLiteral("1. ¿Otra?")));
        QVERIFY(typed(QStringLiteral("2. ") + second));
        QVERIFY(typed(QStringLiteral("a)\t") + answer));
        QVERIFY(!typed(QStringLiteral("3. ")));
    }
};

int RunQuestionViewTests(int argc, char** argv) {
    QuestionViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "question_view_test.moc"
