#include "screen_tests.h"
#include "screens_fixture.h"

#include "screens/start_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QColor white(255, 255, 255);
const QColor green(0, 255, 0);
const QColor navy(0, 0, 128);
const QColor maroon(128, 0, 0);

} // namespace

class StartScreenTest final : public QObject {
    Q_OBJECT

private:
    RecordedServices m_recorded;
    std::unique_ptr<StartScreen> m_form;

    QLabel* label(int i) const {
        return m_form->findChild<QLabel*>(QStringLiteral("label_%1").arg(i));
    }
    QPushButton* continuar() const {
        return m_form->findChild<QPushButton*>(QStringLiteral("continueButton"));
    }
    void moveOver(QWidget* widget, QPoint at) { QTest::mouseMove(widget, at); }
    void moveOver(QWidget* widget) { moveOver(widget, widget->rect().center()); }
    static QColor colour(const QLabel* l) { return l->palette().color(QPalette::WindowText); }
    static bool bold(const QLabel* l) { return l->font().bold(); }

private slots:
    void init() {
        m_recorded = RecordedServices();
        m_form = std::make_unique<StartScreen>(m_recorded.services());
        m_form->load();
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    void cleanup() { m_form.reset(); }

    void loadCentresBeforeShowingAndFocusesContinuar() {
        QCOMPARE(m_recorded.centred.size(), std::size_t(1));
        QCOMPARE(m_recorded.centred[0].offset, 0);
        QVERIFY(!m_recorded.centred[0].wasVisible);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Quorvane 1.00"));
        QCOMPARE(m_form->size(), QSize(491, 493));
        QCOMPARE(QApplication::focusWidget(), continuar());
#ifdef _WIN32
        QCOMPARE(
            label(4)->text(),
            QStringLiteral("NOTA IMPORTANTE: Este programa necesita que esté instalado el WORD"));
#else
        QCOMPARE(label(4)->text(), QStringLiteral("NOTA IMPORTANTE: Este programa necesita "
                                                  "LibreOffice Writer instalado"));
        // The note fits its label whole.
        QVERIFY(label(4)->heightForWidth(label(4)->width()) <= label(4)->height());
#endif
    }

    void hoverMovesTheHighlightAndGivesColoursBackInRegularWeight() {
        // The title holds the highlight at load: moving over it changes nothing.
        moveOver(label(0));
        QCOMPARE(colour(label(0)), green);
        QVERIFY(!bold(label(0)));

        moveOver(label(1));
        QCOMPARE(colour(label(1)), white);
        QVERIFY(bold(label(1)));
        QCOMPARE(colour(label(0)), green);
        QVERIFY(!bold(label(0)));

        moveOver(label(2));
        QCOMPARE(colour(label(2)), white);
        QVERIFY(bold(label(2)));
        QCOMPARE(colour(label(1)), navy);
        QVERIFY(!bold(label(1)));

        moveOver(label(0));
        QCOMPARE(colour(label(0)), white);
        QVERIFY(bold(label(0)));
        QCOMPARE(colour(label(2)), maroon);
        QVERIFY(!bold(label(2)));

        // To and fro within the title, then off the labels: it stays white and bold.
        moveOver(label(0), QPoint(5, 5));
        moveOver(label(0), QPoint(label(0)->width() - 5, label(0)->height() - 5));
        moveOver(continuar());
        QCOMPARE(colour(label(0)), white);
        QVERIFY(bold(label(0)));
        // A label once highlighted keeps its own colour, in regular weight, when it comes back.
        moveOver(label(2));
        QCOMPARE(colour(label(0)), green);
        QVERIFY(!bold(label(0)));
        QCOMPARE(colour(label(2)), white);
    }

    void continuarPlaysItsCueAsksForTheSelectionAndCloses_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("mouse") << 0;
    }
    void continuarPlaysItsCueAsksForTheSelectionAndCloses() {
        QFETCH(int, key);
        QSignalSpy requested(m_form.get(), &StartScreen::continueRequested);
        bool visibleWhenAsked = false;
        connect(m_form.get(), &StartScreen::continueRequested, this,
                [&] { visibleWhenAsked = m_form->isVisible(); });
        if (key == 0)
            QTest::mouseClick(continuar(), Qt::LeftButton);
        else
            QTest::keyClick(continuar(), Qt::Key(key));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(m_recorded.cues, std::vector<std::string>{"CONTINUAR.WAV"});
        // The selection is shown first; the start screen closes after, and the run goes on.
        QVERIFY(visibleWhenAsked);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_recorded.endCalls, 0);
    }

    void closingBeforeContinuarEndsTheProgram() {
        m_form->close();
        QCOMPARE(m_recorded.endCalls, 1);
    }
};

int RunStartScreenTests(int argc, char** argv) {
    StartScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "start_screen_test.moc"
