#pragma once

#include <QString>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmora {

struct LabelledBox {
  QLabel* label;
  QLineEdit* box;
};

// Makes `dialog` one of the user dialogs: its name and caption, the field font
// throughout, deleted when closed; one row per labelled box, the box right of its
// label, and the buttons side by side below them. The window keeps its ordinary
// resizable frame.
void BuildUserDialog(QWidget& dialog, const QString& name, const QString& caption,
                     std::initializer_list<LabelledBox> rows,
                     std::initializer_list<QPushButton*> buttons);

}  // namespace velmora
