/*
 * Changes a combo box's list with control over its text.
 */
#include "combo_lists.h"

#include <QComboBox>

namespace velmora {

void AppendItems(QComboBox* combo, const QStringList& items) {
  const QString shown = combo->currentText();
  const bool noneChosen = combo->currentIndex() < 0;
  combo->addItems(items);
  if (noneChosen) combo->setCurrentIndex(-1);
  // Comes last because setting the index to -1 clears the text.
  combo->setEditText(shown);
}

void ClearList(QComboBox* combo) {
  combo->clear();
  combo->clearEditText();
}

}  // namespace velmora
