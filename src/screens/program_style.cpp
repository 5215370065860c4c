#include "screens/program_style.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPainter>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

// The relative luminance of a colour, as the web's accessibility guidelines reckon it.
double luminance(const QColor& colour) {
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// Black or white, whichever has the greater contrast with `under`.
QColor standingOut(const QColor& under) {
    const double l = luminance(under);
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

class ProgramStyle final : public QProxyStyle {
public:
    explicit ProgramStyle(QStyle* base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_FrameFocusRect) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // The colour under the frame: the one given (a list's highlighted field), else a
        // button's face, else the background a check box stands on.
        QColor under;
        if (const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option))
            under = focus->backgroundColor;
        if (!under.isValid()) {
            const bool face = qobject_cast<const QAbstractButton*>(widget) &&
                              !qobject_cast<const QCheckBox*>(widget) &&
                              !qobject_cast<const QRadioButton*>(widget);
            under = option->palette.color(face ? QPalette::Button : QPalette::Window);
        }
        const QRect r = option->rect;
        if (r.width() < 1 || r.height() < 1)
            return;
        const int width = std::min({2, r.width(), r.height()});
        const QColor colour = standingOut(under);
        painter->fillRect(QRect(r.left(), r.top(), r.width(), width), colour);
        painter->fillRect(QRect(r.left(), r.bottom() + 1 - width, r.width(), width), colour);
        painter->fillRect(QRect(r.left(), r.top(), width, r.height()), colour);
        painter->fillRect(QRect(r.right() + 1 - width, r.top(), width, r.height()), colour);
    }
};

} // namespace

namespace screens {

QStyle* CreateProgramStyle() {
    QStyle* base = QStyleFactory::create(QStringLiteral("Windows"));
    // Without the Windows style, the platform's own, which draws its own focus.
    return base ? new ProgramStyle(base) : nullptr;
}

} // namespace screens
