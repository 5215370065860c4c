#pragma once

#include "bank/test_question.h"

#include <QFrame>
#include <QPixmap>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

class AnswerLineBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QuestionTextBox;

/// The question view of the test screen: a framed container that clips the white surface, on
/// which the built test stands as rows of a number label, a question text box, an answer list,
/// the answers listed one a line under it with their letters (the right one bold, with a tick),
/// and a separator line. A template row, hidden but for its line, gives every row its settings.
/// Each row takes `RowPitch` and `AnswerPitch` for each of its answers; row 1 stands `RowPitch`
/// below the template row, each further row below the one before it. A test of several parts
/// shows each part's heading in a place of its own, `RowPitch` high, before the part's first
/// row; the rows below it move down.
///
/// A build keeps every question, but makes the controls of a row only when the row comes into
/// sight (or the keyboard reaches it), so that a test of thousands of questions shows at once;
/// the last row is made with every build, as it ends the keyboard's way through the rows. Once
/// made, a row stays until the next build. What the view shows and gives back is the same as if
/// every row were made. Editing an answer's line edits the item of the answer list it shows.
///
/// The surface scrolls by moving its top a row at a time (a heading counts as a row), by the
/// arrows beside the view, the wheel (a row a notch) or the scroll bar at the view's right edge,
/// and stops at either end of the rows: the first row's line just inside the frame's top, or the
/// surface's bottom in the frame. The template row's controls stay above the frame: the surface
/// stands `HiddenTop` higher than its top says. All geometry is kept in twips.
class QuestionView final : public QFrame {
    Q_OBJECT

public:
    /// The height of a row without answers, and of a part's heading.
    static constexpr int RowPitch = 1200;
    /// What each answer listed under its question adds to its row's height.
    static constexpr int AnswerPitch = 300;
    /// The part of the surface above the frame's top when the view shows its first row: the
    /// template row but its line, which stands a few pixels inside the frame. At every row's
    /// step the row above ends just above the frame, its last answer or its list unseen.
    static constexpr int HiddenTop = 1590;

    explicit QuestionView(QWidget* parent = nullptr);
    ~QuestionView() override;

    /// The surface inside the frame, which the rows stand on.
    QWidget* surface() const { return m_surface; }

    /// Replaces the rows shown by one row per question, in order, and sizes the surface to
    /// them. The scroll position stays where it is.
    void showTest(std::vector<TestQuestion> questions);
    /// The same for a test of parts: each part's heading (its group's folder name, shown decoded
    /// as text files are) above its rows; a part without a heading shows none. The numbers run
    /// on across the parts.
    void showTest(SectionedTest test);

    /// The questions the rows show now: the texts as the user edited them and the answer list
    /// items in list order, numbered 1 to the number of rows, each with the places of its right
    /// and its pinned answers.
    std::vector<TestQuestion> shownQuestions() const;
    /// The same questions in the parts they were shown in, each with its heading as given to
    /// showTest; a test shown without parts is one part without a heading.
    SectionedTest shownSections() const;
    /// Row i (1 to rowCount()) as shownQuestions gives it.
    TestQuestion shownQuestion(int i) const;

    /// Row i as it was built, or as setDrawnQuestion last left it: what its file held.
    const TestQuestion& drawnQuestion(int i) const { return m_rows[std::size_t(i - 1)].question; }
    /// Takes `question` as what row i's file now holds (after its edits were saved there); what
    /// the row shows stays as it is.
    void setDrawnQuestion(int i, TestQuestion question);

    /// Row i's "Guardar en el banco" button; nullptr while the row is not made.
    QPushButton* saveButton(int i) const { return m_rows[std::size_t(i - 1)].save; }

    /// The last control of the rows in the keyboard's order: the last row's "Guardar en el
    /// banco" button, or the surface when no row is shown. The rows follow the surface in their
    /// order, each its question, its answers and its button.
    QWidget* lastRowControl() const;

    /// Whether the user has changed a text of the rows since the last build.
    bool edited() const { return m_edited; }

    /// The number of rows shown (0 before the first build), made or not.
    int rowCount() const { return int(m_rows.size()); }

    /// Moves the surface's top by `twips` (positive moves it down, showing what lies above),
    /// without regard to the ends of the rows. The top is 0 when the first row shows; the
    /// surface itself stands `HiddenTop` higher.
    void moveSurfaceTop(int twips);
    int surfaceTop() const { return m_surfaceTop; }

    /// Scrolls by `rows` rows, positive toward the last row, as far as the ends allow.
    void scrollRows(int rows);
    /// Whether a row above, or below, lies outside the frame.
    bool canScrollUp() const;
    bool canScrollDown() const;

signals:
    /// The surface moved, or a build changed how far it can move.
    void scrolled();
    /// Row i's "Guardar en el banco" button was pressed.
    void saveRequested(int i);

public:
    /// The right end of every separator line, in twips, from the next row on; also moves the
    /// template row's line.
    void setLineEnd(int twips);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Row {
        TestQuestion question; // as built; a made row's text box holds the text from then on
        QLabel* number = nullptr;
        QuestionTextBox* text = nullptr;
        QComboBox* answers = nullptr;
        QPushButton* save = nullptr; // "Guardar en el banco"
        std::vector<AnswerLineBox*> answerLines; // the answers listed, one a line
        QWidget* line = nullptr;
    };

    /// A part as shown: its heading (none when empty), its number of rows, and its label.
    struct Part {
        std::string heading;
        int rows = 0;
        QLabel* label = nullptr;
    };

    void removeRows();
    int placeOf(int row) const;
    /// The top of place p (0 for the template row, up to one past the last place) on the surface.
    int placeTop(int place) const { return m_placeTop[std::size_t(place)]; }
    /// How far the surface's top moves down from the first row at a step of the scroll.
    int stepTop(int step) const { return m_stops[std::size_t(step)]; }
    /// The steps of the scroll: one at each place, and inside a row taller than the frame one
    /// every few answers, so that all of it can be seen.
    void placeStops();
    /// The step the surface's top stands at, or the last one above it.
    int currentStep() const;
    /// Scrolls to a step, within the ends of the rows.
    void scrollToStep(int step);
    /// How many steps from the current one on (or back, for `down` false) the frame spans.
    int stepsInFrame(bool down) const;
    int frameHeight() const;
    void makeRowsInSight();
    Row& makeRow(int i);
    QFont numberFont(const QString& caption);
    void sizeSurface();
    int rowOf(const QWidget* widget) const;
    /// The control of a row that holds the widget (the widget itself, or a text box whose
    /// editor it is), with its row; nullptr and 0 for none.
    std::pair<const QWidget*, int> rowControlOf(const QWidget* widget) const;
    int lastScrollStep() const;
    void keepWithinTheRows();
    void updateScrollBar();
    void placeScrollBar();
    /// Brings row i into the frame, or the row's `control` when the row is taller than the frame.
    void bringRowIntoSight(int i, const QWidget* control = nullptr);
    /// Where the surface widget stands in the frame, in pixels, for its top in twips.
    void placeSurface();

    void highlightQuestion(int i);
    void clearHighlight(int i);

    void placeLine(QWidget* line, int y) const;

    QWidget* m_viewport = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    QWidget* m_surface = nullptr;
    // The template row.
    QLabel* m_number = nullptr;
    QuestionTextBox* m_text = nullptr;
    QComboBox* m_answers = nullptr;
    QPixmap m_saveIcon; // every row's "Guardar en el banco"
    QWidget* m_line = nullptr;

    std::vector<Row> m_rows;    // row i at index i - 1
    std::vector<Part> m_parts;  // the parts of the rows, in order
    std::vector<int> m_placeOf; // the place of row i, at index i - 1; empty: row i at place i
    std::vector<int> m_placeTop{0, RowPitch}; // from the template row's place to one past the last
    std::vector<int> m_stops{0};              // stepTop of each step, in order
    int m_places = 0;           // the rows' places and the headings'
    std::unordered_map<const QWidget*, int> m_rowOf; // the made controls of each row
    // The font of a number label, by the number of digits; 0 until first needed.
    std::array<qreal, 12> m_numberPoints{};

    int m_surfaceTop = 0;  // twips
    int m_lineStart = 120; // twips
    int m_lineEnd = 9960;  // twips
    int m_wheelDelta = 0;  // eighths of a degree not yet scrolled
    bool m_edited = false;
};
