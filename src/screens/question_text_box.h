#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;

/// A multi-line text box without border and with a vertical scroll bar, as the question view
/// shows a question: its text is shown in the box's colours (Text on Base), wrapped at word
/// boundaries, and edited in place. The editor itself is made the first time the box takes the
/// focus or a click, so that a build of hundreds of rows costs little more than their labels;
/// until then the box paints its text and scroll bar as the editor would.
class QuestionTextBox final : public QWidget {
    Q_OBJECT

public:
    explicit QuestionTextBox(QWidget* parent = nullptr);

    /// The text as the user left it; line breaks are LF.
    QString text() const;
    void setText(const QString& text);

    /// The editor, once made; nullptr before.
    QPlainTextEdit* editor() const { return m_editor; }

signals:
    /// The user changed the text (setText does not count).
    void edited();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* makeEditor();
    void forwardToEditor(QMouseEvent* event);

    QString m_text;
    QPlainTextEdit* m_editor = nullptr;
    bool m_settingText = false;
};
