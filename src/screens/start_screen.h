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
class StartScreen final : public QWidget {
    Q_OBJECT

public:
    explicit StartScreen(ScreenServices services, QWidget* parent = nullptr);

    /// Runs before the window is first shown: places it on the screen.
    void load();

signals:
    /// "CONTINUAR" was pressed: the group selection screen is to be shown (loaded first). The
    /// start screen closes itself once the handlers of this signal have returned.
    void continueRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void highlightLabel(int index);
    void proceed();

    ScreenServices m_services;
    QPixmap m_background;
    std::array<QLabel*, 5> m_labels{};
    QPushButton* m_continueButton = nullptr;

    // The hover state: the label that holds the highlight, and the colour it gets back.
    std::uint8_t m_highlighted = 0;
    QColor m_highlightedColour;
    bool m_continued = false;
};
