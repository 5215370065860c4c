#pragma once

class QWidget;

/// A window's place on the screen, in twips from the screen's top left corner.
struct ScreenPlace {
    int left = 0;
    int top = 0;
};

/// The place that centres a window on the screen, `offset` twips above the middle; all sizes
/// in twips, the window's with its border. Each difference (screen minus window) is first
/// rounded to whole twips, to the nearest with halves to the even neighbour, then halved
/// truncating toward zero: (5000 - 3001) / 2 gives 999. A window larger than the screen gets
/// a negative place, which is kept.
ScreenPlace CentreOnScreen(double screenWidth, double screenHeight, double windowWidth,
                           double windowHeight, int offset);

/// Moves `window`, before it is first shown, to the centre of the primary screen, `offsetTwips`
/// above the middle, at 15 twips a pixel, with the window's outer size. Before its first show
/// the window system may not have told the window's border yet (X11 tells it once the window
/// is mapped); the border of another shown window of the program with a title bar stands in,
/// and with none the inner size counts. The window is then kept within the screen's room for
/// windows (its available area, without panels): a window too large for it is made smaller, as
/// far as its minimum size lets, and a place off the room is moved into it, the top left corner
/// first, so that the title bar can always be reached.
void CentreOnScreen(QWidget& window, int offsetTwips);
