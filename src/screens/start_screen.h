#pragma once

#include "screens/screen_services.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;

/// The start screen: the program's name and four notices over a picture of the Earth, which
/// light up under the mouse pointer, and "CONTINUAR", which leads to the group selection.
class Form4 final : public QWidget {
    Q_OBJECT

public:
    explicit Form4(ScreenServices services, QWidget* parent = nullptr);

    /// Runs before the window is first shown: places it on the screen.
    void Form_Load();

signals:
    /// "CONTINUAR" was pressed: the group selection screen is to be shown (loaded first). The
    /// start screen closes itself once the handlers of this signal have returned.
    void continueRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Label1_MouseMove(int index);
    void Command1_Click();

    ScreenServices m_services;
    QPixmap m_background;
    std::array<QLabel*, 5> Label1{};
    QPushButton* Command1 = nullptr;

    // The hover state: the label that holds the highlight, and the colour it gets back.
    std::uint8_t highlightedIndex = 0;
    QColor highlightedForeColor;
    bool m_continued = false;
};
