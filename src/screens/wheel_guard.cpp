#include "screens/wheel_guard.h"

#include <QEvent>
#include <QWidget>

namespace screens {

namespace {

class WheelGuard final : public QObject {
public:
    explicit WheelGuard(QWidget* field) : QObject(field), m_field(field) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel || m_field->hasFocus())
            return false;
        // Handled here but not taken: the application hands the wheel on to the parent.
        event->ignore();
        return true;
    }

private:
    QWidget* m_field;
};

} // namespace

void GuardWheel(QWidget* field, std::initializer_list<QWidget*> parts) {
    // Nor does the wheel give the field the focus, as it would a combo box by default.
    if (field->focusPolicy() == Qt::WheelFocus)
        field->setFocusPolicy(Qt::StrongFocus);
    auto* guard = new WheelGuard(field);
    field->installEventFilter(guard);
    for (QWidget* part : parts)
        part->installEventFilter(guard);
}

} // namespace screens
