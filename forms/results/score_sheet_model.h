#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <optional>
#include <vector>

#include "data/result_sheet.h"

namespace velmora {

// The rows of the score sheet: 学号 and 姓名 as read, 成绩 showing the stored score
// until the user enters another. An entry that differs from what was shown is a
// change, marked (its accessible description says "已修改") until the rows are
// replaced. Only 成绩 cells take text, and not those of a student holding two or
// more results, which the sheet cannot tell apart.
class ScoreSheetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { StudentId, Name, Score, ColumnCount };

  explicit ScoreSheetModel(QObject* parent);

  // Replaces every row; entries and marks go.
  void setRows(std::vector<data::SheetRow> rows);
  // The rows read again after a save that met other users' changes. A student
  // whose results are as before keeps the entry, still a change; the others show
  // what is stored now, marked as a conflict but no change. Gives the first row,
  // from the top, that conflicted.
  std::optional<int> reread(std::vector<data::SheetRow> rows);
  // After `writes` were stored: they are what is stored now, and every mark goes, so
  // that the sheet stays true even when it cannot be read again.
  void saved(const std::vector<data::ScoreWrite>& writes);

  const std::vector<data::SheetRow>& sheetRows() const { return rows_; }
  QString entry(int row) const { return cells_[row].entry; }
  bool changed(int row) const { return cells_[row].changed; }
  bool conflicted(int row) const { return cells_[row].conflict; }
  bool hasChanges() const;
  bool editable(int row) const { return !rows_[row].repeated && rows_[row].stored.count < 2; }

  // Students holding a score for the sheet's triple, and those holding more than one.
  int studentsScored() const;
  int studentsWithDuplicates() const;

  // Pastes `text` as a spreadsheet copies cells (lines of tab-separated cells) and
  // gives the refusal, or an empty text once pasted. One column goes into the 成绩
  // cells from `row` down, one line each, and only when the sheet has that many
  // students from `row` on. A block of two or more columns whose first holds
  // student numbers (digits only) goes to the students by number, wherever `row`
  // is, the last column taken as the score; a number not on the sheet refuses the
  // block, and so does any other block of several columns. A refused paste changes
  // nothing; the cell of a duplicate keeps its text (and, in a column, its line).
  QString paste(int row, const QString& text);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  struct Cell {
    QString entry;
    bool changed = false;
    bool conflict = false;
  };
  static QString storedText(const data::SheetRow& row);
  void enter(int row, const QString& text);

  std::vector<data::SheetRow> rows_;
  std::vector<Cell> cells_;
};

}  // namespace velmora
