#include "app/centre_on_screen.h"

#include "screens/screen_look.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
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
    const QMargins frame = frameOf(window);
    QSize outer = window.size().grownBy(frame);
    // Never off the screen: a window larger than the room the desktop leaves for windows is
    // made smaller where it can be, and its top left corner (its title bar) kept on the screen.
    const QRect room = screen->availableGeometry();
    if (outer.width() > room.width() || outer.height() > room.height()) {
        const QSize inner = outer.boundedTo(room.size()).shrunkBy(frame);
        window.resize(inner.expandedTo(window.minimumSize()).boundedTo(window.maximumSize()));
        outer = window.size().grownBy(frame);
    }
    const ScreenPlace place =
        CentreOnScreen(double(area.width()) * twips, double(area.height()) * twips,
                       double(outer.width()) * twips, double(outer.height()) * twips, offsetTwips);
    QPoint topLeft = area.topLeft() + QPoint(screens::Px(place.left), screens::Px(place.top));
    topLeft.setX(std::max(room.left(), std::min(topLeft.x(), room.right() + 1 - outer.width())));
    topLeft.setY(std::max(room.top(), std::min(topLeft.y(), room.bottom() + 1 - outer.height())));
    // The place is the frame's; the window is moved by its frame's corner.
    window.move(topLeft);
}
