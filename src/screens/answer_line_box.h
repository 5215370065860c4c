#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

/// One answer of a question as the question view lists it under the question: its letter as
/// the document gives it ("b)"), a tick before the letter when it is the right answer, whose
/// text is bold, and the answer's text in a one-line field, edited in place. A text longer than
/// the field ends in "…" until the field is edited, where it scrolls. As with the question's
/// text box, the editor is made the first time the box takes the focus or a click, so that rows
/// of many answers cost little to make.
class AnswerLineBox final : public QWidget {
    Q_OBJECT

public:
    /// `place` is the answer's place in the row's list, 0 for "a)".
    AnswerLineBox(int place, bool right, QWidget* parent = nullptr);
    ~AnswerLineBox() override;

    /// The text as the user left it.
    QString text() const;
    void setText(const QString& text);

    int place() const { return m_place; }
    bool isRight() const { return m_right; }
    /// "b)".
    QString letter() const;

    /// The editor, once made; nullptr before.
    QLineEdit* editor() const { return m_editor; }

    /// The room the letter and the tick take at the box's left, in pixels.
    int letterRoom() const;

signals:
    /// The user changed the text (setText does not count).
    void edited(const QString& text);
    /// The keyboard came to the box, or left it, for another control of the window; opening a
    /// menu or going to another window does not count.
    void focusMoved(bool in);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* makeEditor();
    QRect fieldRect() const;
    void showWholeTextAsTip();

    int m_place = 0;
    bool m_right = false;
    QString m_text;
    QLineEdit* m_editor = nullptr;
};
