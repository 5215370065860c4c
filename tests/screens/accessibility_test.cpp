#include "screen_tests.h"
#include "screens_fixture.h"

#include "bank/test_selection.h"
#include "screens/answer_line_box.h"
#include "screens/group_selection_screen.h"
#include "screens/question_text_box.h"
#include "screens/start_screen.h"
#include "screens/test_screen.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

// What a screen reader finds of the screens, read through Qt's accessible interfaces, the ones
// that AT-SPI and UI Automation are fed from.
class AccessibilityTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolderFixture> m_fixture;
    RecordedServices m_recorded;
    TestSelection m_selection{"Alfa", 3};
    std::unique_ptr<StartScreen> m_start;
    std::unique_ptr<GroupSelectionScreen> m_groups;
    std::unique_ptr<TestScreen> m_test;

    QWidget* window(const QString& name) const {
        if (name == QLatin1String("startScreen"))
            return m_start.get();
        if (name == QLatin1String("groupSelectionScreen"))
            return m_groups.get();
        return m_test.get();
    }

    // The controls of the accessible tree under `node` that have no name: every interface of a
    // shown widget of ours (one the screens named) that is not a mere container.
    static void unnamedUnder(QAccessibleInterface* node, QStringList& unnamed) {
        for (int k = 0; k < node->childCount(); ++k) {
            QAccessibleInterface* child = node->child(k);
            if (!child)
                continue;
            auto* widget = qobject_cast<QWidget*>(child->object());
            const bool ours = widget && widget->isVisible() && !widget->objectName().isEmpty() &&
                              !widget->objectName().startsWith(QStringLiteral("qt_"));
            const QAccessible::Role role = child->role();
            const bool container = role == QAccessible::Client || role == QAccessible::Pane ||
                                   role == QAccessible::Grouping;
            if (ours && !container && child->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << widget->objectName();
            unnamedUnder(child, unnamed);
        }
    }

    // The contrast ratio of two colours, as the web's accessibility guidelines reckon it.
    static double contrast(const QColor& a, const QColor& b) {
        const auto luminance = [](const QColor& c) {
            const auto linear = [](double v) {
                return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) +
                   0.0722 * linear(c.blueF());
        };
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    // The colour just left of a label's first line, inside the band behind its text.
    static QColor bandOf(const QImage& picture, const QLabel* label) {
        const QRect text = label->fontMetrics().boundingRect(
            label->contentsRect(), int(label->alignment()) | Qt::TextWordWrap, label->text());
        const QPoint at = label->pos() + QPoint(text.left() - 2, text.center().y());
        return picture.pixelColor(at * picture.devicePixelRatio());
    }

    static QAccessibleInterface* accessible(QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget);
    }

private slots:
    void initTestCase() {
        m_fixture = std::make_unique<ProgramFolderFixture>();
        m_start = std::make_unique<StartScreen>(m_recorded.services());
        m_start->show();
        m_groups = std::make_unique<GroupSelectionScreen>(m_fixture->folder(), m_selection,
                                                          m_recorded.services());
        m_groups->load();
        m_groups->show();
        // A test of four rows, one more than the frame holds, so that the lower arrow is enabled.
        m_selection.QuestionCount = 4;
        m_test = OpenTestScreen(m_fixture->folder(), m_selection, m_recorded);
        QVERIFY(QTest::qWaitForWindowExposed(m_test.get()));
        Child<QPushButton>(m_test.get(), QStringLiteral("buildButton"))->click();
    }
    void cleanupTestCase() {
        m_test.reset();
        m_groups.reset();
        m_start.reset();
        m_fixture.reset();
    }

    void everyControlAndEveryWindowHasAName_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("start screen") << "startScreen";
        QTest::newRow("group selection") << "groupSelectionScreen";
        QTest::newRow("test screen") << "testScreen";
    }
    void everyControlAndEveryWindowHasAName() {
        QFETCH(QString, window);
        QAccessibleInterface* root = accessible(this->window(window));
        QVERIFY(root);
        QVERIFY(!root->text(QAccessible::Name).isEmpty());
        QCOMPARE(root->text(QAccessible::Name), this->window(window)->windowTitle());
        QStringList unnamed;
        unnamedUnder(root, unnamed);
        QCOMPARE(unnamed, QStringList());
    }

    void controlsAreNamedForWhatTheyDo_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        const QString test = QStringLiteral("testScreen");
        const int button = QAccessible::Button;
        QTest::newRow("document") << test << "documentButton"
                                  << "Crear el documento del examen" << button;
        QTest::newRow("exit") << test << "exitButton"
                              << "Salir" << button;
        QTest::newRow("up") << test << "scrollUp"
                            << "Subir" << button;
        QTest::newRow("down") << test << "scrollDown"
                              << "Bajar" << button;
        QTest::newRow("first GUARDAR") << test << "saveButton_0"
                                       << "Guardar la fila del título 1" << button;
        QTest::newRow("third GUARDAR") << test << "saveButton_2"
                                       << "Guardar la fila del título 3" << button;
        QTest::newRow("questions GUARDAR") << test << "saveButton_3"
                                           << "Guardar la fila de las preguntas" << button;
        QTest::newRow("answers Negrita")
            << test << "boldCheck_4"
            << "Negrita de la fila de las respuestas" << int(QAccessible::CheckBox);
        QTest::newRow("second font")
            << test << "fontBox_1"
            << "Letra de la fila del título 2" << int(QAccessible::ComboBox);
        QTest::newRow("answers size")
            << test << "sizeBox_4"
            << "Tamaño de la fila de las respuestas" << int(QAccessible::ComboBox);
        QTest::newRow("Inicio") << test << "buildButton"
                                << "Inicio" << button;
        QTest::newRow("question 3") << test << "questionBox_3"
                                    << "Pregunta 3" << int(QAccessible::EditableText);
        QTest::newRow("answers 3") << test << "answerList_3"
                                   << "Respuestas de la pregunta 3" << int(QAccessible::ComboBox);
        QTest::newRow("count box") << "groupSelectionScreen"
                                   << "countBox"
                                   << "Número de preguntas" << int(QAccessible::ComboBox);
        QTest::newRow("group list") << "groupSelectionScreen"
                                    << "groupList"
                                    << "Selección del grupo de preguntas" << int(QAccessible::List);
        QTest::newRow("CONTINUAR") << "startScreen"
                                   << "continueButton"
                                   << "CONTINUAR" << button;
    }
    void controlsAreNamedForWhatTheyDo() {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(int, role);
        auto* widget = Child<QWidget>(this->window(window), control);
        QVERIFY2(widget, qPrintable(control));
        QAccessibleInterface* node = accessible(widget);
        QVERIFY(node);
        QCOMPARE(int(node->role()), role);
        // On Linux an editable field's name is its text; its description, and the label of the
        // count box, still say what it is.
        const auto* combo = qobject_cast<QComboBox*>(widget);
        if (combo && combo->isEditable() && !combo->currentText().isEmpty()) {
            QCOMPARE(node->text(QAccessible::Description), name);
        } else {
            QCOMPARE(node->text(QAccessible::Name), name);
        }
    }

    void pictureButtonsHaveATooltip() {
        for (const char* name : {"documentButton", "exitButton", "scrollUp", "scrollDown"}) {
            auto* button = Child<QPushButton>(m_test.get(), QString::fromLatin1(name));
            QVERIFY(button->text().isEmpty());
            QCOMPARE(button->toolTip(), button->accessibleName());
        }
    }

    void theStartScreensTextsStandOnBandsThatReadAt4Point5() {
        for (int hovered : {-1, 1, 4}) {
            if (hovered >= 0) {
                auto* label = Child<QLabel>(m_start.get(), QStringLiteral("label_%1").arg(hovered));
                QMouseEvent move(QEvent::MouseMove, QPointF(5, 5),
                                 label->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(label, &move);
            }
            const QImage picture = m_start->grab().toImage();
            for (int i = 0; i < 5; ++i) {
                auto* label = Child<QLabel>(m_start.get(), QStringLiteral("label_%1").arg(i));
                const QColor text = label->palette().color(QPalette::WindowText);
                const double ratio = contrast(text, bandOf(picture, label));
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 over %2: %3")
                                                      .arg(label->text())
                                                      .arg(hovered)
                                                      .arg(ratio)));
            }
        }
    }

    void theGroupNamesReadAt4Point5OnTheirOrange() {
        auto* list = Child<QWidget>(m_groups.get(), QStringLiteral("groupList"));
        const QColor field = list->palette().color(QPalette::Base);
        QVERIFY(contrast(list->palette().color(QPalette::Text), field) >= 4.5);
        // Still an orange: red above green above blue.
        QVERIFY(field.red() > field.green() && field.green() > field.blue());
    }

    void theFocusShowsAsAFrameOnEveryFace_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::newRow("CONTINUAR") << "startScreen"
                                   << "continueButton";
        QTest::newRow("ACEPTAR") << "groupSelectionScreen"
                                 << "acceptButton";
        QTest::newRow("Inicio, green") << "testScreen"
                                       << "buildButton";
        QTest::newRow("GUARDAR, cyan") << "testScreen"
                                       << "saveButton_0";
        QTest::newRow("lower arrow, blue") << "testScreen"
                                           << "scrollDown";
        QTest::newRow("exit, red") << "testScreen"
                                   << "exitButton";
        QTest::newRow("Cambiar grupo, orange") << "testScreen"
                                               << "changeGroupButton";
        QTest::newRow("document, a picture") << "testScreen"
                                             << "documentButton";
        QTest::newRow("Negrita") << "testScreen"
                                 << "boldCheck_0";
        QTest::newRow("Versiones") << "testScreen"
                                   << "versionsList";
        QTest::newRow("the question view") << "testScreen"
                                           << "questionView";
    }
    void theFocusShowsAsAFrameOnEveryFace() {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QWidget* screen = this->window(window);
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen));
        auto* widget = Child<QWidget>(screen, control);
        QVERIFY(widget && widget->isEnabled());
        widget->clearFocus();
        QVERIFY(!widget->hasFocus());
        const QImage without = widget->grab().toImage();
        widget->setFocus(Qt::TabFocusReason);
        QVERIFY(widget->hasFocus());
        const QImage with = widget->grab().toImage();
        if (control == QLatin1String("questionView")) {
            // Its surface, which the keyboard reaches next, shows on the view's frame too.
            auto* surface = Child<QWidget>(screen, QStringLiteral("questionSurface"));
            surface->setFocus(Qt::TabFocusReason);
            QVERIFY(surface->hasFocus());
            QCOMPARE(widget->grab().toImage(), with);
        }
        // The pixels the focus changed that stand out from the face at 3:1 or more, and how far
        // they spread.
        const QColor face = widget->palette().color(widget->backgroundRole());
        int standing = 0;
        QRect spread;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) == without.pixel(x, y))
                    continue;
                spread |= QRect(x, y, 1, 1);
                if (contrast(with.pixelColor(x, y), face) >= 3)
                    ++standing;
            }
        // At least an unbroken line around what the focus changed: a dotted line, or one the
        // colour of the face, is not seen.
        QVERIFY2(!spread.isEmpty(), qPrintable(control));
        const int around = 2 * (spread.width() + spread.height()) - 4;
        QVERIFY2(standing >= around,
                 qPrintable(
                     QStringLiteral("%1: %2 of %3 pixels").arg(control).arg(standing).arg(around)));
    }

    void mnemonicsReachTheirButtonsAndNoTwoShareAKey_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("buttons"); // the ones that must have a key
        QTest::newRow("start screen") << "startScreen" << QStringList{"continueButton"};
        QTest::newRow("group selection") << "groupSelectionScreen" << QStringList{"acceptButton"};
        QTest::newRow("test screen")
            << "testScreen" << QStringList{"buildButton", "documentButton", "changeGroupButton"};
    }
    void mnemonicsReachTheirButtonsAndNoTwoShareAKey() {
        QFETCH(QString, window);
        QFETCH(QStringList, buttons);
        // Alt and a letter of two controls only moves the focus between them: neither is pressed.
        QMap<QString, QString> owner;
        const auto take = [&](const QKeySequence& key, const QString& name) {
            if (key.isEmpty())
                return;
            const QString text = key.toString();
            QVERIFY2(!owner.contains(text), qPrintable(text + ": " + owner[text] + ", " + name));
            owner[text] = name;
        };
        for (QAbstractButton* button : this->window(window)->findChildren<QAbstractButton*>())
            if (button->isVisible())
                take(button->shortcut(), button->objectName());
        for (QLabel* label : this->window(window)->findChildren<QLabel*>())
            if (label->isVisible() && label->buddy())
                take(QKeySequence::mnemonic(label->text()), label->objectName());
        for (const QString& name : buttons)
            QVERIFY2(owner.values().contains(name), qPrintable(name + " has no key"));
    }

    void aQuestionsTextIsReadWithoutTheFocus() {
        auto* box = Child<QuestionTextBox>(m_test.get(), QStringLiteral("questionBox_2"));
        QVERIFY(!box->editor());
        QVERIFY(!box->hasFocus());
        QAccessibleInterface* node = accessible(box);
        QVERIFY(box->text().startsWith(QStringLiteral("Pregunta ")));
        QCOMPARE(node->text(QAccessible::Value), box->text());
        // Once edited in its editor, the editor carries the same name.
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->editor());
        QCOMPARE(accessible(box->editor())->text(QAccessible::Name), QStringLiteral("Pregunta 2"));
    }

    // Each answer listed under a question reads as an editable text named by its letter and
    // its question, the right one said so, with the answer as its value before any focus.
    void everyAnswerIsReadByItsLetterWithoutTheFocus() {
        auto* answers = Child<QComboBox>(m_test.get(), QStringLiteral("answerList_1"));
        int right = 0;
        for (int k = 1; k <= answers->count(); ++k) {
            auto* line = Child<AnswerLineBox>(m_test.get(), QStringLiteral("answerLine_1_%1").arg(k));
            QVERIFY(line && !line->editor());
            QAccessibleInterface* node = accessible(line);
            QCOMPARE(int(node->role()), int(QAccessible::EditableText));
            const QString name = node->text(QAccessible::Name);
            QVERIFY2(name.startsWith(
                         QStringLiteral("Respuesta %1 de la pregunta 1").arg(QChar(u'a' + k - 1))),
                     qPrintable(name));
            right += name.endsWith(QStringLiteral(", la correcta")) ? 1 : 0;
            QCOMPARE(QLatin1Char(' ') + node->text(QAccessible::Value), answers->itemText(k - 1));
        }
        QCOMPARE(right, 1);
        // Edited in its editor, the editor carries the same name.
        auto* first = Child<AnswerLineBox>(m_test.get(), QStringLiteral("answerLine_1_1"));
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() / 2, 5));
        QVERIFY(first->editor());
        QCOMPARE(accessible(first->editor())->text(QAccessible::Name), first->accessibleName());
    }
};

int RunAccessibilityTests(int argc, char** argv) {
    AccessibilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "accessibility_test.moc"
