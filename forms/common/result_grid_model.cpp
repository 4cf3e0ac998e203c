#include "result_grid_model.h"

#include "data/record_set.h"

namespace velmora {

ResultGridModel::ResultGridModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

void ResultGridModel::showRecords(data::RecordSet& records) {
  std::string text;
  std::vector<std::size_t> rowStarts;
  std::vector<std::uint32_t> cellEnds;
  const std::size_t expected = records.RecordCount();
  rowStarts.reserve(expected);
  cellEnds.reserve(expected * columns_.size());
  for (; !records.Eof(); records.MoveNext()) {
    const std::size_t start = text.size();
    rowStarts.push_back(start);
    for (const Column& column : columns_) {
      const std::optional<std::string_view> value = records.Fields(column.field).View();
      if (column.show)
        text += column.show(value);
      else if (value)
        text += *value;
      cellEnds.push_back(static_cast<std::uint32_t>(text.size() - start));
    }
  }
  beginResetModel();
  text_ = std::move(text);
  rowStarts_ = std::move(rowStarts);
  cellEnds_ = std::move(cellEnds);
  endResetModel();
}

void ResultGridModel::showTexts(const std::vector<std::string>& titles,
                                const std::vector<std::vector<std::string>>& rows) {
  std::vector<Column> columns;
  for (std::size_t i = 0; i < titles.size(); ++i)
    columns.push_back({QString::fromStdString(titles[i]), i});
  std::string text;
  std::vector<std::size_t> rowStarts;
  std::vector<std::uint32_t> cellEnds;
  rowStarts.reserve(rows.size());
  cellEnds.reserve(rows.size() * titles.size());
  for (const auto& row : rows) {
    const std::size_t start = text.size();
    rowStarts.push_back(start);
    for (std::size_t c = 0; c < titles.size(); ++c) {
      if (c < row.size()) text += row[c];
      cellEnds.push_back(static_cast<std::uint32_t>(text.size() - start));
    }
  }
  beginResetModel();
  columns_ = std::move(columns);
  text_ = std::move(text);
  rowStarts_ = std::move(rowStarts);
  cellEnds_ = std::move(cellEnds);
  endResetModel();
}

QString ResultGridModel::cellText(int row, int column) const {
  const std::size_t cell = static_cast<std::size_t>(row) * columns_.size() + column;
  const std::size_t begin = column == 0 ? 0 : cellEnds_[cell - 1];
  const char* base = text_.data() + rowStarts_[row];
  return QString::fromUtf8(base + begin, static_cast<qsizetype>(cellEnds_[cell] - begin));
}

int ResultGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 1 + resultRows();
}

int ResultGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ResultGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return index.row() == 0 ? title(index.column()) : cellText(index.row() - 1, index.column());
    case Qt::TextAlignmentRole:
      return static_cast<int>(Qt::AlignCenter);
    default:
      return {};
  }
}

QVariant ResultGridModel::headerData(int, Qt::Orientation, int) const { return {}; }

Qt::ItemFlags ResultGridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace velmora
