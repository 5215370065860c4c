#include "screens/free_text_combo.h"

#include "screens/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace screens {

void MakeFreeTextCombo(QComboBox* combo) {
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    // The combo box turns a typed text that matches an entry into a choice of it when editing
    // ends (Enter or leaving the field), raising `activated`; typing is not choosing here, and
    // matching without regard to case would also change the text the user wrote.
    QObject::disconnect(combo->lineEdit(), &QLineEdit::editingFinished, combo, nullptr);
    QObject::disconnect(combo->lineEdit(), &QLineEdit::returnPressed, combo, nullptr);
    // A wheel notch over the field while working elsewhere changes nothing in it.
    GuardWheel(combo);
    // A long text shows its beginning again once the field is left.
    QObject::connect(qApp, &QApplication::focusChanged, combo, [combo](QWidget* old, QWidget* now) {
        if (old && (old == combo || combo->isAncestorOf(old)) && now != combo &&
            !combo->isAncestorOf(now))
            combo->lineEdit()->setCursorPosition(0);
    });
}

void SetFreeText(QComboBox* combo, const QString& text) {
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
    // A long text shows its beginning, not its end.
    combo->lineEdit()->setCursorPosition(0);
}

} // namespace screens
