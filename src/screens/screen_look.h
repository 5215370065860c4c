#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

#include <cmath>

class QWidget;

namespace screens {

/// Twips per screen pixel on every screen of the program.
inline constexpr int TwipsPerPixel = 15;

/// Twips to pixels, to the nearest pixel (halves away from zero): 5365 twips gives 358.
inline int Px(int twips) {
    return int(std::lround(double(twips) / TwipsPerPixel));
}

/// A rectangle given in twips, in pixels.
QRect TwipsRect(int left, int top, int width, int height);

/// Arial at a size in points; a fractional size (14.25) is kept.
QFont ArialFont(qreal points, bool bold = false);

/// The colour of a widget's text: of a label, a check box, the entries of a list or a field.
void SetTextColour(QWidget* widget, const QColor& colour);
/// The colour a window or container fills its background with.
void SetWindowColour(QWidget* widget, const QColor& colour);
/// The colour of the field of a list, an editable combo box or a text box.
void SetFieldColour(QWidget* widget, const QColor& colour);
/// The colour of the face of a push button, or of the field of a list that cannot be typed in.
void SetFaceColour(QWidget* button, const QColor& colour);

} // namespace screens
