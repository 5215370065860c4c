#include "screen_tests.h"
#include "screens_fixture.h"

#include "bank/test_selection.h"
#include "screens/group_selection_screen.h"
#include "screens/start_screen.h"
#include "screens/test_screen.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

// Every fixed control of the three screens at its place and size (twips, 15 to a pixel), with
// its font where the screens give one.
class ControlPlacesTest final : public QObject {
    Q_OBJECT

private:
    ProgramFolderFixture m_fixture;
    RecordedServices m_recorded;
    TestSelection m_selection{"Alfa", 3};
    std::unique_ptr<StartScreen> m_start;
    std::unique_ptr<GroupSelectionScreen> m_groups;
    std::unique_ptr<TestScreen> m_test;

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

    void controlsStandAtTheirPlaces_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<qreal>("points"); // 0: no font given
        QTest::addColumn<bool>("bold");
        auto row = [](const char* window, const char* control, QRect twips, qreal points = 0,
                      bool bold = false) {
            QTest::addRow("%s %s", window, control)
                << QString::fromLatin1(window) << QString::fromLatin1(control) << twips << points
                << bold;
        };
        row("startScreen", "label_0", {120, 360, 7215, 1335}, 36, false);
        row("startScreen", "label_1", {480, 1560, 6015, 615}, 18, true);
        row("startScreen", "label_2", {480, 3960, 6015, 615}, 18, true);
        row("startScreen", "label_3", {720, 4560, 6015, 615}, 14.25, true);
        row("startScreen", "label_4", {720, 5160, 6015, 855}, 14.25, true);
        row("startScreen", "continueButton", {0, 6720, 7455, 690}, 27.75, true);
        row("groupSelectionScreen", "groupHeading", {240, 360, 4215, 375}, 12, true);
        row("groupSelectionScreen", "groupList", {360, 840, 5055, 3030}, 14.25, true);
        row("groupSelectionScreen", "countHeading", {360, 4080, 4215, 375}, 12, true);
        row("groupSelectionScreen", "countBox", {360, 4560, 5055, 525}, 18, false);
        row("groupSelectionScreen", "acceptButton", {360, 5160, 5055, 975}, 27.75, true);
        for (int r = 0; r < 5; ++r) {
            const int top = 120 + 480 * r;
            const QByteArray n = QByteArray::number(r);
            if (r < 3)
                row("testScreen", "titleBox_" + n, {120, top, 4215, 360}, 9.75);
            row("testScreen", "fontBox_" + n, {4440, top, 1575, 360}, 9.75);
            row("testScreen", "sizeBox_" + n, {6120, top, 975, 360}, 9.75);
            row("testScreen", "saveButton_" + n, {7200, top, 975, 375}, 9);
            row("testScreen", "boldCheck_" + n, {8400, top, 1455, 375});
        }
        row("testScreen", "questionsLabel", {3000, 1560, 1335, 375}, 12, true);
        row("testScreen", "answersLabel", {1920, 2040, 2415, 375}, 12, true);
        row("testScreen", "withoutAnswersCheck", {120, 2040, 1695, 375}, 9.75);
        row("testScreen", "twoColumnsCheck", {120, 2520, 1935, 375}, 9.75);
        row("testScreen", "columnLineCheck", {1800, 2520, 3015, 375}, 9.75);
        row("testScreen", "narrowMarginsCheck", {4200, 2520, 3015, 375}, 9.75);
        row("testScreen", "versionsLabel", {7320, 2520, 1005, 375}, 9.75);
        row("testScreen", "versionsList", {8340, 2535, 735, 360}, 9.75);
        row("testScreen", "answerKeyCheck", {9300, 2520, 900, 375}, 9.75);
        row("testScreen", "questionView", {120, 3000, 10215, 4695});
        row("testScreen", "scrollUp", {10320, 3000, 975, 2415});
        row("testScreen", "scrollDown", {10320, 5400, 975, 2295});
        row("testScreen", "buildButton", {120, 7710, 7095, 705}, 18, true);
        row("testScreen", "documentButton", {7320, 7680, 735, 735});
        row("testScreen", "exitButton", {10800, 0, 495, 615});
        row("testScreen", "rowNumber_0", {120, 840, 735, 615}, 18, true);
        row("testScreen", "questionBox_0", {600, 600, 9375, 615}, 12);
        row("testScreen", "answerList_0", {600, 1200, 9375, 390}, 12);
    }
    void controlsStandAtTheirPlaces() {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QRect, twips);
        QFETCH(qreal, points);
        QFETCH(bool, bold);
        // Named controls of a screen are unique within it.
        const QList<QWidget*> found = form(window)->findChildren<QWidget*>(control);
        QCOMPARE(found.size(), 1);
        QWidget* widget = found.front();
        QCOMPARE(widget->geometry(), PixelsOf(twips.x(), twips.y(), twips.width(), twips.height()));
        if (points > 0) {
            QCOMPARE(widget->font().family(), QStringLiteral("Arial"));
            QCOMPARE(widget->font().pointSizeF(), points);
            QCOMPARE(widget->font().bold(), bold);
            // The metric-compatible face stands in for Arial.
            QVERIFY2(QFontInfo(widget->font()).family() != QStringLiteral("DejaVu Sans"),
                     qPrintable(QFontInfo(widget->font()).family()));
        }
    }

    void windowsHaveTheirSizeCaptionAndIcon() {
        QCOMPARE(m_start->size(), QSize(491, 493));
        QCOMPARE(m_groups->size(), QSize(383, 430));
        QCOMPARE(m_start->windowTitle(), QStringLiteral("Quorvane 1.00"));
        QCOMPARE(m_groups->windowTitle(), QStringLiteral("Quorvane 1.00"));
        for (QWidget* window :
             {form("startScreen"), form("groupSelectionScreen"), form("testScreen")}) {
            QVERIFY(!window->windowIcon().isNull());
            QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
            QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
            QCOMPARE(window->minimumSize(), window->maximumSize());
        }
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
