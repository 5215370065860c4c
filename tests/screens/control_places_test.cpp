#include "screen_tests.h"
#include "screens_fixture.h"

#include "bank/test_selection.h"
#include "screens/group_selection_screen.h"
#include "screens/start_screen.h"
#include "screens/test_screen.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

// What a user sees of the three screens: every control inside its window, none over another,
// every caption whole in its control, in the program's font.
class ControlPlacesTest final : public QObject {
    Q_OBJECT

private:
    ProgramFolderFixture m_fixture;
    RecordedServices m_recorded;
    TestSelection m_selection{"Alfa", 3};
    std::unique_ptr<StartScreen> m_start;
    std::unique_ptr<GroupSelectionScreen> m_groups;
    std::unique_ptr<TestScreen> m_test;

    QList<QWidget*> windows() const { return {m_start.get(), m_groups.get(), m_test.get()}; }

    /// The controls a user sees on a window: its named visible controls, the window's own or
    /// those of the test screen's panel, not the parts inside a control.
    static QList<QWidget*> controlsOf(QWidget* window) {
        QList<QWidget*> controls;
        for (QWidget* child : window->findChildren<QWidget*>()) {
            QWidget* parent = child->parentWidget();
            const bool onWindow =
                parent == window || parent->objectName() == QLatin1String("innerArea");
            if (onWindow && child->isVisible() && !child->objectName().isEmpty() &&
                child->objectName() != QLatin1String("innerArea"))
                controls << child;
        }
        return controls;
    }

    static QRect placeIn(QWidget* window, QWidget* control) {
        return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
    }

    /// Where a control paints something a user sees: a label without a background only where
    /// its text stands; any other control over its whole place.
    static QRect inkOf(QWidget* window, QWidget* control) {
        const QRect place = placeIn(window, control);
        const auto* label = qobject_cast<QLabel*>(control);
        if (!label || label->autoFillBackground() || label->text().isEmpty())
            return place;
        const QRect text = label->fontMetrics().boundingRect(
            label->contentsRect(),
            int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), label->text());
        return text.translated(place.topLeft());
    }

    QWidget* form(const QString& name) const {
        if (name == QLatin1String("startScreen"))
            return m_start.get();
        if (name == QLatin1String("groupSelectionScreen"))
            return m_groups.get();
        return m_test.get();
    }

private slots:
    void initTestCase() {
        m_start = std::make_unique<StartScreen>(m_recorded.services());
        m_groups = std::make_unique<GroupSelectionScreen>(m_fixture.folder(), m_selection,
                                                          m_recorded.services());
        m_groups->load();
        m_test = OpenTestScreen(m_fixture.folder(), m_selection, m_recorded);
    }
    void cleanupTestCase() {
        m_test.reset();
        m_groups.reset();
        m_start.reset();
    }

    // Each window shown, as a user sees it.
    void showWindows() {
        for (QWidget* window : windows()) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
    }

    void everyControlLiesInsideItsWindow() {
        for (QWidget* window : windows()) {
            for (QWidget* control : controlsOf(window)) {
                const QRect place = placeIn(window, control);
                const QRect seen = place & window->rect();
                // The start screen's button runs along the bottom edge across the whole width,
                // a few pixels past it as it is drawn; nothing else reaches past an edge.
                QVERIFY2(seen.width() >= place.width() - 6 && seen.height() >= place.height() - 1,
                         qPrintable(window->objectName() + ' ' + control->objectName()));
            }
        }
    }

    void noControlCoversAnother() {
        for (QWidget* window : windows()) {
            const QList<QWidget*> controls = controlsOf(window);
            for (int i = 0; i < controls.size(); ++i) {
                for (int j = i + 1; j < controls.size(); ++j) {
                    const QRect common = inkOf(window, controls[i]) & inkOf(window, controls[j]);
                    // Neighbours laid out on the 15-twip grid share a border line at most.
                    QVERIFY2(common.isEmpty() || common.width() <= 1 || common.height() <= 1,
                             qPrintable(window->objectName() + ' ' + controls[i]->objectName() +
                                        " / " + controls[j]->objectName()));
                }
            }
        }
    }

    void everyCaptionFitsItsControl() {
        for (QWidget* window : windows()) {
            for (QWidget* control : controlsOf(window)) {
                const QString name = window->objectName() + ' ' + control->objectName();
                if (auto* label = qobject_cast<QLabel*>(control);
                    label && !label->text().isEmpty()) {
                    const QRect room = label->contentsRect();
                    const QRect text = label->fontMetrics().boundingRect(
                        room, int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0),
                        label->text());
                    QVERIFY2(room.contains(text), qPrintable(name));
                    // Whole words: wrapping never had to break one.
                    for (const QString& word : label->text().split(' '))
                        QVERIFY2(label->fontMetrics().horizontalAdvance(word) <= room.width(),
                                 qPrintable(name + ' ' + word));
                }
                if (auto* button = qobject_cast<QAbstractButton*>(control);
                    button && !button->text().isEmpty()) {
                    QStyleOptionButton option;
                    option.initFrom(button);
                    option.text = button->text();
                    const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
                    const QRect room = button->style()->subElementRect(
                        check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents,
                        &option, button);
                    const QFontMetrics metrics = button->fontMetrics();
                    QVERIFY2(metrics.horizontalAdvance(button->text()) <= room.width(),
                             qPrintable(name));
                    QVERIFY2(metrics.height() <= room.height(), qPrintable(name));
                    // The part of the window where a user sees it.
                    QVERIFY2(window->rect().contains(placeIn(window, button).center()),
                             qPrintable(name));
                }
            }
        }
    }

    void everyCaptionIsInTheProgramsFont() {
        for (QWidget* window : windows()) {
            for (QWidget* control : controlsOf(window)) {
                // Only the controls the screens give a font; the others keep the system's.
                if (!control->testAttribute(Qt::WA_SetFont))
                    continue;
                const QString name = window->objectName() + ' ' + control->objectName();
                QVERIFY2(control->font().family() == QStringLiteral("Arial"), qPrintable(name));
                // The metric-compatible face stands in for Arial, so captions measure as on
                // Windows.
                QVERIFY2(QFontInfo(control->font()).family() != QStringLiteral("DejaVu Sans"),
                         qPrintable(name + ' ' + QFontInfo(control->font()).family()));
            }
        }
    }

    void windowsHaveTheirSizeCaptionAndIcon() {
        QCOMPARE(m_start->size(), QSize(491, 493));
        QCOMPARE(m_groups->size(), QSize(383, 606));
        QCOMPARE(m_start->windowTitle(), QStringLiteral("Quorvane 1.00"));
        QCOMPARE(m_groups->windowTitle(), QStringLiteral("Quorvane 1.00"));
        for (QWidget* window : {form("startScreen"), form("groupSelectionScreen")}) {
            QVERIFY(!window->windowIcon().isNull());
            QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
            QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
            QCOMPARE(window->minimumSize(), window->maximumSize());
        }
        // The test screen, with a title bar, can be minimised, maximised and resized.
        QWidget* test = form("testScreen");
        QVERIFY(!test->windowIcon().isNull());
        QCOMPARE(test->size(), QSize(759, 564));
        QVERIFY(!(test->windowFlags() & Qt::FramelessWindowHint));
        QVERIFY(test->windowFlags() & Qt::WindowTitleHint);
        QVERIFY(test->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(test->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(test->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(test->minimumSize().width() < test->width() &&
                test->maximumSize().height() > test->height());
        for (const char* name : {"scrollUp", "scrollDown", "exitButton", "documentButton"})
            QVERIFY2(!Child<QPushButton>(m_test.get(), QString::fromLatin1(name))->icon().isNull(),
                     name);
    }
};

int RunControlPlacesTests(int argc, char** argv) {
    ControlPlacesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "control_places_test.moc"
