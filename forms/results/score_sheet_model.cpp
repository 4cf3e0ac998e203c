/*
 * Holds students' stored scores and the entries typed over them as a table with an editable score
 * column. rows_ and cells_ run in parallel, index for index, and are replaced together inside a
 * model reset. Typing and pasting both end in enter, which marks an entry as changed by comparing
 * it with the stored text. After a save, saved turns the written scores into stored ones; reread
 * takes in fresh rows and keeps the entries whose stored score is still the same.
 */
#include "score_sheet_model.h"

#include <QColor>
#include <algorithm>
#include <unordered_map>

#include "forms/common/text.h"

namespace velmora {

namespace {

const QColor kChangedColour(255, 240, 170);
const QColor kConflictColour(255, 200, 200);

// Cells as a spreadsheet copies them: a line per row, LF or CRLF, the last line
// break ending the last row; cells separated by tabs.
QList<QStringList> cellLines(QString text) {
  // Done first, so that a closing CRLF is chopped as one break: "80\r\n90\r\n" gives two lines. An
  // empty line in between stays a line, and each line has at least one cell.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  QList<QStringList> lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) lines.append(line.split('\t'));
  return lines;
}

// Only ASCII digits count, and an empty text is no number.
bool allDigits(const QString& text) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
  });
}

}  // namespace

ScoreSheetModel::ScoreSheetModel(QObject* parent) : QAbstractTableModel(parent) {}

// No score and an empty score both read as empty text, so the changed mark cannot tell them apart.
QString ScoreSheetModel::storedText(const data::SheetRow& row) {
  return QString::fromStdString(row.stored.first.value_or(std::string()));
}

void ScoreSheetModel::setRows(std::vector<data::SheetRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  cells_.clear();
  cells_.reserve(rows_.size());
  for (const data::SheetRow& row : rows_) cells_.push_back({storedText(row)});
  endResetModel();
}

// write.row is an index into the present rows, so they must not have been replaced since the
// writes were made. Cells are rebuilt from the stored scores, which clears the marks.
void ScoreSheetModel::saved(const std::vector<data::ScoreWrite>& writes) {
  std::vector<data::SheetRow> rows = rows_;
  for (const data::ScoreWrite& write : writes) {
    data::StoredScore& stored = rows[write.row].stored;
    // A first score raises the count from 0 to 1; a student with two results stays at 2 and keeps
    // the duplicate mark.
    stored.count = std::max<std::size_t>(stored.count, 1);
    stored.first = write.score;
  }
  setRows(std::move(rows));
}

// Say 85 was typed over a stored 70. If 70 is still stored, 85 stays as an unsaved change; if 75
// is stored now, the cell shows 75 with the conflict mark and 85 is dropped. Returns the first row
// in conflict, if there is one.
std::optional<int> ScoreSheetModel::reread(std::vector<data::SheetRow> rows) {
  std::unordered_map<std::string, std::size_t> before;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (cells_[i].changed) before.emplace(rows_[i].studentId, i);
  std::vector<Cell> cells;
  cells.reserve(rows.size());
  std::optional<int> first;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Cell cell{storedText(rows[i])};
    if (const auto found = before.find(rows[i].studentId); found != before.end()) {
      if (rows_[found->second].stored == rows[i].stored) {
        cell = cells_[found->second];
      } else {
        cell.conflict = true;
        if (!first) first = static_cast<int>(i);
      }
    }
    cells.push_back(cell);
  }
  // The new cells are complete before the reset, because the comparison needs the old rows and
  // cells.
  beginResetModel();
  rows_ = std::move(rows);
  cells_ = std::move(cells);
  endResetModel();
  return first;
}

bool ScoreSheetModel::hasChanges() const {
  return std::any_of(cells_.begin(), cells_.end(), [](const Cell& cell) { return cell.changed; });
}

// Counts what is stored; entries not yet saved do not matter.
int ScoreSheetModel::studentsScored() const {
  return static_cast<int>(std::count_if(
      rows_.begin(), rows_.end(), [](const data::SheetRow& row) { return row.stored.count > 0; }));
}

int ScoreSheetModel::studentsWithDuplicates() const {
  return static_cast<int>(std::count_if(
      rows_.begin(), rows_.end(), [](const data::SheetRow& row) { return row.stored.count > 1; }));
}

// Typing the stored text back clears the changed mark, and any entry settles a conflict.
void ScoreSheetModel::enter(int row, const QString& text) {
  Cell& cell = cells_[row];
  cell.entry = text;
  cell.changed = text != storedText(rows_[row]);
  cell.conflict = false;
  const QModelIndex changedCell = index(row, Score);
  // Sent without a list of roles, which makes views refresh the colour and tip along with the
  // text.
  emit dataChanged(changedCell, changedCell);
}

// Returns a message when nothing was pasted, else an empty text. One column fills downwards from
// the given row; with more, the first cell is the student number and the widest line's last column
// the score. Everything is checked before the first entry, so a refused paste changes nothing.
QString ScoreSheetModel::paste(int row, const QString& text) {
  const QList<QStringList> lines = cellLines(text);
  qsizetype columns = 0;
  for (const QStringList& line : lines) columns = std::max(columns, line.size());
  if (columns < 2) {
    // Counts the current row too: from row 28 of 30 there is room for 2 lines.
    const int below = rowCount() - row;
    if (lines.size() > below)
      return QStringLiteral("粘贴了 %1 行，但从当前学生往下只有 %2 个学生，没有粘贴。")
          .arg(lines.size())
          .arg(below);
    for (const QStringList& line : lines) {
      // A row that cannot be edited still uses up its line, so the scores below stay with their
      // students.
      if (editable(row)) enter(row, line.front());
      ++row;
    }
    return {};
  }
  // Every student number to its first row, which takes a number held twice.
  std::unordered_map<QString, int> rowOf;
  for (int r = rowCount() - 1; r >= 0; --r) rowOf[QString::fromStdString(rows_[r].studentId)] = r;
  std::vector<std::pair<int, QString>> entries;
  for (const QStringList& line : lines) {
    if (std::all_of(line.begin(), line.end(),
                    [](const QString& cell) { return TrimBlanks(cell).isEmpty(); }))
      continue;
    const QString number = TrimBlanks(line.front());
    if (!allDigits(number)) return QStringLiteral("请只复制成绩一列，或学号和成绩两列。");
    const auto found = rowOf.find(number);
    if (found == rowOf.end()) return QStringLiteral("学号 %1 不在这个班，没有粘贴。").arg(number);
    // A line shorter than the widest yields an empty score. With number, name and score the widest
    // has 3 cells, so cell 2 is taken.
    entries.emplace_back(found->second, line.value(columns - 1));
  }
  for (const auto& [target, score] : entries)
    if (editable(target)) enter(target, score);
  return {};
}

int ScoreSheetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ScoreSheetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScoreSheetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const data::SheetRow& row = rows_[index.row()];
  const Cell& cell = cells_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      switch (index.column()) {
        case StudentId:
          return QString::fromStdString(row.studentId);
        case Name:
          return QString::fromStdString(row.name);
        default:
          return cell.entry;
      }
    // The mark in words, for a screen reader and, as a tip, for eyes that do not tell
    // the colours apart.
    case Qt::AccessibleDescriptionRole:
    case Qt::ToolTipRole:
      if (index.column() != Score) return {};
      // Only the first mark that applies is shown, in the same order as the colours below.
      // Duplicate results and repeated numbers have words but no colour.
      if (cell.changed) return QStringLiteral("已修改");
      if (cell.conflict) return QStringLiteral("已被其他用户修改");
      if (row.stored.count > 1) return QStringLiteral("有重复成绩");
      if (row.repeated) return QStringLiteral("学号重复");
      return {};
    case Qt::BackgroundRole:
      if (index.column() != Score) return {};
      if (cell.changed) return kChangedColour;
      if (cell.conflict) return kConflictColour;
      return {};
    default:
      return {};
  }
}

bool ScoreSheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Going through flags also turns away invalid indexes and the other columns.
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  enter(index.row(), value.toString());
  return true;
}

QVariant ScoreSheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  // In the order of the column numbers, since the section is the index.
  static const QString titles[] = {QStringLiteral("学号"), QStringLiteral("姓名"),
                                   QStringLiteral("成绩")};
  return titles[section];
}

Qt::ItemFlags ScoreSheetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == Score && editable(index.row())) flags |= Qt::ItemIsEditable;
  return flags;
}

}  // namespace velmora
