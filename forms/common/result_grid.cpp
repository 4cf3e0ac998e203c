#include "result_grid.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "column_fit.h"
#include "grid_actions.h"

namespace velmora {

namespace {

// Rows whose texts decide the column widths: measuring every row of a large
// result would cost more than the result itself.
constexpr int kSampledRows = 50;
constexpr int kRowPadding = 6;
constexpr int kShownRows = 12;

}  // namespace

ResultGrid::ResultGrid(std::vector<ResultGridModel::Column> columns, QWidget* parent)
    : QTableView(parent), model_(new ResultGridModel(std::move(columns), this)) {
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  // Tab goes on to the form's next control, as in any other read-only field; the arrow
  // keys move between cells.
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  // A click on the header above a column sorts by it, a second click the other way;
  // the titles stay in the first row. With no column chosen the rows are in the
  // order of the result.
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  horizontalHeader()->setSortIndicatorShown(true);
  setSortingEnabled(true);
  fitRows();
  fitColumns();
  AddGridActions(this);
}

void ResultGrid::showRecords(data::RecordSet& records) {
  model_->showRecords(records);
  // A new result comes in its own order.
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  fitColumns();
  scrollToTop();
}

void ResultGrid::showTexts(const std::vector<std::string>& titles,
                           const std::vector<std::vector<std::string>>& rows,
                           const std::vector<ResultGridModel::Kind>& kinds, int summaryRows) {
  model_->showTexts(titles, rows, kinds, summaryRows);
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  fitColumns();
  scrollToTop();
}

int ResultGrid::Rows() const { return 1 + model_->rowCount(); }

QString ResultGrid::TextMatrix(int row, int column) const {
  if (row < 1 || row > model_->rowCount() || column < 0 || column >= model_->columnCount())
    return {};
  return row == 1 ? model_->title(column) : model_->cellText(row - 2, column);
}

void ResultGrid::setPrintHeading(const QString& caption, const QString& criteria,
                                 const QString& details) {
  heading_ = {caption, criteria, details};
}

void ResultGrid::setLongTextColumns(std::vector<int> columns) {
  longTextColumns_ = std::move(columns);
  fitColumns();
}

QSize ResultGrid::sizeHint() const {
  int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < model_->columnCount(); ++column) width += columnWidth(column);
  const int height = 2 * frameWidth() + horizontalHeader()->sizeHint().height() +
                     kShownRows * verticalHeader()->defaultSectionSize();
  return {width, height};
}

void ResultGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  fitRows();
  fitColumns();
}

void ResultGrid::fitRows() {
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kRowPadding);
}

void ResultGrid::fitColumns() {
  const QFontMetrics metrics(font());
  const int sampled = std::min(model_->resultRows(), kSampledRows);
  for (int column = 0; column < model_->columnCount(); ++column) {
    const QString& title = model_->title(column);
    const bool longTexts = std::find(longTextColumns_.begin(), longTextColumns_.end(), column) !=
                           longTextColumns_.end();
    setColumnWidth(
        column, longTexts ? WidestFittedColumnWidth(metrics, title)
                          : FittedColumnWidth(
                                metrics, title,
                                [&](int row) { return model_->cellText(row, column); }, sampled));
  }
  // The size hint follows the columns: a form holding the grid may widen for them.
  updateGeometry();
}

}  // namespace velmora
