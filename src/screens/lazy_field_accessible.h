#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

namespace screens {

/// What a screen reader finds of a field whose editor is made only when first needed (a
/// question's text box, an answer's line): an editable text with the field's name and its text
/// as the value, read without the focus. `Field` has `QString text() const`.
template <typename Field> class LazyFieldAccessible final : public QAccessibleWidget {
public:
    explicit LazyFieldAccessible(Field* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return static_cast<const Field*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

template <typename Field>
QAccessibleInterface* MakeLazyFieldAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(Field::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new LazyFieldAccessible<Field>(static_cast<Field*>(object));
    return nullptr;
}

/// Gives every `Field` that interface, from the first call on.
template <typename Field> void InstallLazyFieldAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory(&MakeLazyFieldAccessible<Field>);
        return true;
    }();
    (void)installed;
}

} // namespace screens
