#pragma once

#include <QStringList>

class QComboBox;

namespace screens {

/// The font families as a word processor knows them, from the system's list in its order:
/// the foundry that the system adds to tell apart families of the same name ("C059 [urw]")
/// is left off, and each family is given once, where it first stands.
QStringList FontFamilyNames(const QStringList& systemFamilies);

/// Makes the drop-down list of `combo` wide enough to show its longest entry whole; never
/// narrower than the field, which keeps its own size. Call it after the list is filled.
void WidenDropDownToEntries(QComboBox* combo);

} // namespace screens
