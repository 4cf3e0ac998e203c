#pragma once

#include <QWidget>
#include <optional>

#include "data/result_sheet.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace velmora {

class ScoreSheetModel;
class ScoreSheetView;

// Enters the scores of a whole class in one course for one exam. "读取名单" lists
// the students of the class with what is stored for the exam and course (all three
// trimmed); the user types or pastes the 成绩 column; "保存成绩" checks the changed
// cells from the top, asks before storing a score outside 0 to 100, and stores all
// of them in one transaction or none. A save that meets another user's change
// stores nothing, reads the sheet again and keeps the entries that did not
// conflict. Unsaved entries are given up only after a confirmation.
class frmClassScores : public QWidget {
  Q_OBJECT

 public:
  explicit frmClassScores(QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void onComboClassNoActivated(int index);
  void onComboClassNoLeft();
  // Fills the course list with the plan of the class's grade.
  void listCourses(const QString& classNo);
  void onCmdLoadClicked();
  void onCmdSaveClicked();
  void onCmdExitClicked();

  // True when there is nothing unsaved, or the user gives it up.
  bool changesMayGo();
  // Reads the sheet of `key` afresh; false after showing why it could not.
  bool read(const data::SheetKey& key);
  // The exam, class and course the boxes show, trimmed.
  data::SheetKey boxesKey() const;
  // True when no write is outside 0 to 100, or the user stores them anyway; the
  // first outside is made current for the question.
  bool outsideRangeConfirmed(const std::vector<data::ScoreWrite>& writes);
  void showSummary();
  // Makes the 成绩 cell of `row` current, with the focus in the grid.
  void showCell(int row);
  // The changed cells as scores to store, checked from the top; std::nullopt
  // after the first refusal was shown.
  std::optional<std::vector<data::ScoreWrite>> checkedWrites();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QComboBox* comboExamNo;
  QComboBox* comboClassNo;
  QComboBox* comboCourse;
  QPushButton* cmdLoad;
  // Names the exam, class and course of the sheet on show.
  QLabel* lblSheet;
  ScoreSheetView* gridScores;
  QLabel* lblSummary;
  QPushButton* cmdSave;
  QPushButton* cmdExit;

  ScoreSheetModel* model;
  // The class whose plan the course list holds.
  QString coursesListed;
  // The sheet on show; none before the first 读取名单.
  std::optional<data::SheetKey> shown;
};

}  // namespace velmora
