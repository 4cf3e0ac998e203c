#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "checks.h"
#include "data/table_store.h"
#include "result_grid_model.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class ResultGrid;

// A query form: the rows of one table that meet the criteria the user ticks, in
// the result grid myflexgrid across the top. Below it, Frame1 holds the three
// check boxes Check1_0 to Check1_2, each directly left of its text box, and the
// buttons cmdInquire "查询" and cmdExit "退出查询".
//
// "查询" checks the ticked criteria in order: a blank text gives the criterion's
// message and the focus goes into its box; a number criterion, trimmed, must be
// numeric ("请输入数字！", the focus stays). With no box ticked it says
// "请设置查询方式！" (or lists every row, where the form says so). The ticked criteria are joined
// by AND in their order, their values bound, and the rows ordered by one column; text beside an
// unticked box is ignored. The result replaces the earlier one whole; a query that fails is
// reported and leaves the grid as it was. A check box does not enable or disable
// its text box, which takes the check box's caption as its accessible name.
// Below the grid, lblRecordCount says "共 N 条记录" after every query (0 included).
// Each result shown names itself for the grid's printout and export: the form's
// caption, and the ticked criteria in words ("按学号：100；按班号：101").
//
// The window deletes itself when closed.
class QueryForm : public QWidget {
  Q_OBJECT

 public:
  struct Criterion {
    QString caption;      // of the check box
    QString textBoxName;  // the text box's object name
    std::string column;   // compared for equality
    QString blankMessage;
    // Compared trimmed of blanks, and must pass the numeric test; otherwise the
    // text is compared exactly as typed.
    bool number = false;
    // What the value names, for the printout's heading (a class's grade, head teacher
    // and classroom); nullptr for nothing. Empty when it names nothing stored.
    QString (*describe)(QWidget* parent, const QString& value) = nullptr;
    // The rows whose column contains the text as typed, instead of equals it.
    bool contains = false;
    // The values offered in a combo box (which also takes a typed value) in place
    // of the text box; nullptr for a text box. Empty after saying why they could
    // not be read.
    QStringList (*choices)(QWidget* parent) = nullptr;
  };

  struct Texts {
    QString objectName;
    QString caption;
    const data::TableStore* store;  // whose table's rows are selected
    std::string orderColumn;
    std::array<Criterion, 3> criteria;
    std::vector<ResultGridModel::Column> columns;
    // With no box ticked, every row instead of "请设置查询方式！".
    bool everyRowWhenNoneTicked = false;
  };

 protected:
  QueryForm(Texts texts, QWidget* parent);

 private:
  void onInquire();
  void onExit();
  std::vector<Check> checks() const;

  Texts texts;
  ResultGrid* myflexgrid;
  QLabel* lblRecordCount;
  QGroupBox* Frame1;
  std::array<QCheckBox*, 3> Check1;
  std::array<QWidget*, 3> criterionBoxes;
  QPushButton* cmdInquire;
  QPushButton* cmdExit;
};

}  // namespace velmora
