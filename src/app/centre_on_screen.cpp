#include "app/centre_on_screen.h"

#include "screens/screen_look.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

// To the nearest whole number, halves to the even neighbour: 2.5 gives 2, 3.5 gives 4.
long long roundHalfEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    long long rounded = (long long)below;
    if (fraction > 0.5 || (fraction == 0.5 && rounded % 2 != 0))
        ++rounded;
    return rounded;
}

} // namespace

ScreenPlace CentreOnScreen(double screenWidth, double screenHeight, double windowWidth,
                           double windowHeight, int offset) {
    // Integer division in C++ truncates toward zero, also for a negative difference.
    const long long left = roundHalfEven(screenWidth - windowWidth) / 2;
    const long long top = roundHalfEven(screenHeight - windowHeight) / 2 - offset;
    return {int(left), int(top)};
}

void CentreOnScreen(QWidget& window, int offsetTwips) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    constexpr int twips = screens::TwipsPerPixel;
    const QRect area = screen->geometry();
    const QSize outer = window.frameGeometry().size();
    const ScreenPlace place =
        CentreOnScreen(double(area.width()) * twips, double(area.height()) * twips,
                       double(outer.width()) * twips, double(outer.height()) * twips, offsetTwips);
    window.move(area.topLeft() + QPoint(screens::Px(place.left), screens::Px(place.top)));
}
