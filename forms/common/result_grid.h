#pragma once

#include <QString>
#include <QTableView>
#include <string>
#include <vector>

#include "grid_print.h"
#include "result_grid_model.h"

namespace velmora {

// The result grid of the query forms. Counted as the forms count it, row 0 is the
// fixed top row, which stays empty (the view's header, which stays in place when
// the rows scroll); row 1 holds the column titles; from row 2 on come the records
// of the latest result, in its order. Every cell is centred.
//
// Built for results of any size: the model keeps one compact copy of the texts,
// rows have one fixed height, and the columns are sized from their titles and the
// first rows only.
//
// A click on the header above a column sorts the rows by that column (again: the
// other way), as ResultGridModel::sort does; a new result comes in its own order.
//
// Its context menu and shortcuts copy, export and print the result (grid_actions.h).
class ResultGrid : public QTableView {
  Q_OBJECT

 public:
  ResultGrid(std::vector<ResultGridModel::Column> columns, QWidget* parent);

  // Replaces the earlier result whole with the records of `records` from its
  // current one to EOF, in their order. Throws DbError as ResultGridModel::showRecords does,
  // leaving the earlier result on show.
  void showRecords(data::RecordSet& records);

  // Replaces the columns and the result whole with texts worked out elsewhere
  // (ResultGridModel::showTexts).
  void showTexts(const std::vector<std::string>& titles,
                 const std::vector<std::vector<std::string>>& rows,
                 const std::vector<ResultGridModel::Kind>& kinds = {}, int summaryRows = 0);

  // The number of rows, the fixed top row and the titles row included: 2 while
  // there is no result row.
  int Rows() const;
  // The text of a cell, rows counted as Rows counts them; empty outside the grid.
  QString TextMatrix(int row, int column) const;

  const ResultGridModel& resultModel() const { return *model_; }

  // What a printout says above the result: the form's caption and the criteria of
  // the result on show. A form sets it with each result it shows. The caption also
  // starts the file name offered for an export (查询学籍信息-2026-12-24.csv).
  void setPrintHeading(const QString& caption, const QString& criteria,
                       const QString& details = {});
  const PrintHeading& printHeading() const { return heading_; }

  // Columns (counted from 0) that hold long texts, such as the values of a change: each is
  // as wide as a column grows for its texts from the start, before any result, so that a
  // form holding the grid opens with room for them.
  void setLongTextColumns(std::vector<int> columns);

  // Wide enough for every column as sized, and high enough for a dozen rows.
  QSize sizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // One fixed height for every row, from the font.
  void fitRows();
  void fitColumns();

  ResultGridModel* model_;
  PrintHeading heading_;
  std::vector<int> longTextColumns_;
};

}  // namespace velmora
