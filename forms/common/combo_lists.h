#pragma once

// Filling and emptying the lists of the combo boxes that take typed text, without
// changing what the user sees in the box.

#include <QStringList>

class QComboBox;

namespace velmora {

// Adds `items` at the end of the list. The text stays as it was and no entry
// becomes chosen (Qt would choose the first entry of a list that was empty).
void AppendItems(QComboBox* combo, const QStringList& items);

// Empties the list and the text.
void ClearList(QComboBox* combo);

}  // namespace velmora
