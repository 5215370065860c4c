#include "app/centre_on_screen.h"

#include "screens/screen_look.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

// The border the window system draws around `window`: known once it has been shown; before, the
// border of another shown window of the program with a title bar stands in for it, since the
// window system draws the same border around each (X11 tells it only once a window is mapped).
QMargins frameOf(const QWidget& window) {
    if (window.windowFlags() & Qt::FramelessWindowHint)
        return {};
    auto margins = [](const QWidget& w) {
        const QRect outer = w.frameGeometry();
        const QRect inner = w.geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    };
    const QMargins own = margins(window);
    if (!own.isNull())
        return own;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &window && other->isVisible() &&
            !(other->windowFlags() & Qt::FramelessWindowHint) && !margins(*other).isNull())
            return margins(*other);
    }
    return {};
}

} // namespace

ScreenPlace CentreOnScreen(double screenWidth, double screenHeight, double windowWidth,
                           double windowHeight, int offset) {
    // std::llrint rounds in the default mode, to the nearest with halves to the even neighbour
    // (2.5 gives 2, 3.5 gives 4); integer division in C++ truncates toward zero, also for a
    // negative difference.
    const long long left = std::llrint(screenWidth - windowWidth) / 2;
    const long long top = std::llrint(screenHeight - windowHeight) / 2 - offset;
    return {int(left), int(top)};
}

void CentreOnScreen(QWidget& window, int offsetTwips) {
    const QScreen* screen = QApplication::primaryScreen();
    if (!screen)
        return;
    constexpr int twips = screens::TwipsPerPixel;
    const QRect area = screen->geometry();
    const QSize outer = window.size().grownBy(frameOf(window));
    const ScreenPlace place =
        CentreOnScreen(double(area.width()) * twips, double(area.height()) * twips,
                       double(outer.width()) * twips, double(outer.height()) * twips, offsetTwips);
    window.move(area.topLeft() + QPoint(screens::Px(place.left), screens::Px(place.top)));
}
