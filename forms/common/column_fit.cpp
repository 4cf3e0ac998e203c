/*
 * Sizes grid columns in pixels from the measured texts of their titles and cells. FitColumns hands
 * each column's texts to FittedColumnWidth through a callback. That function and
 * WidestFittedColumnWidth share one content cap and one padding, so the second gives the upper
 * bound of the first for the same font and title.
 */
#include "column_fit.h"

#include <QTableWidget>
#include <algorithm>

namespace velmora {

namespace {

constexpr int kCellPadding = 16;
// The widest a column grows for its content, in wide characters.
constexpr int kWidestContent = 16;

int widestContent(const QFontMetrics& metrics) {
  return metrics.horizontalAdvance(QString(kWidestContent, QChar(0x4E2D)));
}

}  // namespace

int FittedColumnWidth(const QFontMetrics& metrics, const QString& title,
                      const std::function<QString(int row)>& cell, int rows) {
  int content = 0;
  for (int row = 0; row < rows; ++row)
    content = std::max(content, metrics.horizontalAdvance(cell(row)));
  // The cap applies to the content alone. With a title of 40, a widest cell of 300 and a cap of
  // 192 the result is 192 + 16 = 208; a title of 250 gives 266, and without rows the title alone
  // decides.
  return std::max(metrics.horizontalAdvance(title), std::min(content, widestContent(metrics))) +
         kCellPadding;
}

int WidestFittedColumnWidth(const QFontMetrics& metrics, const QString& title) {
  return std::max(metrics.horizontalAdvance(title), widestContent(metrics)) + kCellPadding;
}

void FitColumns(QTableWidget& grid) {
  const QFontMetrics metrics(grid.font());
  for (int column = 0; column < grid.columnCount(); ++column) {
    const QTableWidgetItem* header = grid.horizontalHeaderItem(column);
    grid.setColumnWidth(column, FittedColumnWidth(
                                    metrics, header ? header->text() : QString(),
                                    [&](int row) {
                                      // A cell that was never given an item is null here and
                                      // counts as empty text.
                                      const QTableWidgetItem* item = grid.item(row, column);
                                      return item ? item->text() : QString();
                                    },
                                    grid.rowCount()));
  }
}

}  // namespace velmora
