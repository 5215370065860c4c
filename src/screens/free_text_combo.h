#pragma once

class QComboBox;
class QString;

namespace screens {

/// Makes `combo` an editable combo box whose text only the user's typing or the choice of an
/// entry changes: typed text is never added to the list, never completed from it, and never
/// turned into a choice (neither by Enter nor by leaving the field), so `activated` is raised
/// only when an entry is chosen from the list, with the mouse or the arrow keys (or the wheel,
/// while the field has the focus).
void MakeFreeTextCombo(QComboBox* combo);

/// Sets the text of a free-text combo box without choosing an entry, so that a text equal to
/// an entry does not select it. The list is left alone.
void SetFreeText(QComboBox* combo, const QString& text);

} // namespace screens
