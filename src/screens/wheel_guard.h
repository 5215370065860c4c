#pragma once

#include <initializer_list>

class QWidget;

namespace screens {

/// Keeps the mouse wheel from changing `field` while it does not have the keyboard focus: a
/// notch over the field, or over one of `parts` (the pieces of the field that would take the
/// wheel themselves, such as an editor's viewport and scroll bar), goes on to the widgets
/// under the field, as if the field were not there. With the focus the field takes the wheel
/// as it always does; the wheel never gives it the focus. The guard lives as long as the field.
void GuardWheel(QWidget* field, std::initializer_list<QWidget*> parts = {});

} // namespace screens
