#pragma once

#include <QWidget>

class QTextBrowser;

/// The short guide for the teacher, in Spanish: what each screen does, the question file, the
/// bank folder, versions, answer sheets and marking. Opened by F1 and the "?" buttons.
class HelpScreen final : public QWidget {
    Q_OBJECT

public:
    explicit HelpScreen(QWidget* parent = nullptr);

    /// The guide's text, as shown.
    QString guideText() const;

private:
    QTextBrowser* m_guide = nullptr;
};
