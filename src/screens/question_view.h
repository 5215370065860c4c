#pragma once

#include "bank/test_question.h"

#include <QFrame>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QuestionTextBox;

/// The question view of the test screen: a framed container that clips the white surface, on
/// which the built test stands as rows of a number label, a question text box, an answer list
/// and a separator line. Member 0 of each family is the template row; rows 1 to N are copies of
/// it made by a build.
/// The surface scrolls by moving its top, without bounds. All geometry is kept in twips.
class QuestionView final : public QFrame {
    Q_OBJECT

public:
    static constexpr int RowPitch = 1200;
    static constexpr int ScrollStep = 1200;

    explicit QuestionView(QWidget* parent = nullptr);
    ~QuestionView() override;

    /// The surface inside the frame, which the rows stand on.
    QWidget* surface() const { return m_surface; }

    /// Replaces the rows shown by one row per question, in order, and sizes the surface to
    /// them. The scroll position stays where it is.
    void showTest(const std::vector<TestQuestion>& questions);

    /// The questions the rows show now: the texts as the user edited them and the answer list
    /// items in list order, numbered 1 to the number of rows.
    std::vector<TestQuestion> shownQuestions() const;

    /// The last control of the rows in the keyboard's order: the last row's answer list, or the
    /// surface when no row is shown. The rows follow the surface in the order they were made.
    QWidget* lastRowControl() const;

    /// The number of rows shown (0 before the first build).
    int rowCount() const { return int(m_questionBoxes.size()) - 1; }

    /// Moves the surface's top by `twips` (positive moves it down, showing what lies above).
    void moveSurfaceTop(int twips);
    int surfaceTop() const { return m_surfaceTop; }

    /// The right end of every separator line, in twips, from the next row on; also moves the
    /// template row's line.
    void setLineEnd(int twips);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The view's operations for a build.
    void removeRows();
    void createRow(int i);
    void setQuestionText(int i, const std::string& text);
    void appendAnswer(int i, const std::string& item);
    void finishRow(int i);
    void sizeSurface(int rows);

    void highlightQuestion(int i);
    void clearHighlight(int i);

    void placeLine(QWidget* line, int y) const;

    QWidget* m_viewport = nullptr;
    QWidget* m_surface = nullptr;
    std::vector<QLabel*> m_numbers;
    std::vector<QuestionTextBox*> m_questionBoxes;
    std::vector<QComboBox*> m_answerLists;
    std::vector<QWidget*> m_lines;

    int m_surfaceTop = 0;  // twips
    int m_lineStart = 120; // twips
    int m_lineEnd = 9960;  // twips
};
