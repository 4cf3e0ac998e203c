#pragma once

#include <QTableView>

namespace velmora {

class ScoreSheetModel;

// The grid of the score sheet, for entering a column of scores from the keyboard:
// typing replaces a cell's text; Enter and Down (while typing too) go to the next
// student's cell; Ctrl+V pastes a column copied from a spreadsheet from the
// current cell down (or a block of 学号 and 成绩 by number); Delete empties the
// cell; Ctrl+Home and Ctrl+End go to the first and the last student's score.
class ScoreSheetView : public QTableView {
  Q_OBJECT

 public:
  ScoreSheetView(ScoreSheetModel* model, QWidget* parent);

  // Makes the 成绩 cell of `row` current and shows it.
  void goToScore(int row);
  // Sizes the columns to the rows on show; 成绩 takes the rest of the width.
  void fitColumns();

  // High enough for a class of fifty.
  QSize sizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  void nextStudent();
  void pasteColumn();

  ScoreSheetModel* model_;
};

}  // namespace velmora
