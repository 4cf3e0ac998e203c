#include "tests/forms/score_sheet_driver.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTableView>
#include <QTest>

#include "tests/forms/form_driver.h"

namespace velmora::test {

namespace {

constexpr int kScoreColumn = 2;

void goTo(QWidget* form, int row) {
  QTableView* grid = ScoreGrid(form);
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(row, kScoreColumn));
}

}  // namespace

QTableView* ScoreGrid(const QWidget* form) {
  return Control<QTableView>(form, QStringLiteral("gridScores"));
}

void TypeScores(QWidget* form, int row, const QStringList& scores) {
  goTo(form, row);
  QTableView* grid = ScoreGrid(form);
  // Each key goes where a user's would: to the cell's editor once the first key
  // has opened it, else to the grid (the focus may still be in a closing popup).
  const auto keyTarget = [grid]() -> QWidget* {
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    return editor ? editor : grid;
  };
  for (const QString& score : scores) {
    if (score.isEmpty()) QTest::keyClick(grid, Qt::Key_Delete);
    for (const QChar c : score) QTest::keyClicks(keyTarget(), QString(c));
    QTest::keyClick(keyTarget(), Qt::Key_Return);
  }
}

void PasteScores(QWidget* form, int row, const QString& text) {
  goTo(form, row);
  QApplication::clipboard()->setText(text);
  QTest::keyClick(ScoreGrid(form), Qt::Key_V, Qt::ControlModifier);
}

QStringList SheetRows(const QWidget* form) {
  // Without a screen reader running (offscreen) the view does not tell its table
  // interface that the rows were replaced, and the interface would read the cells
  // it cached before: a fresh one reads what a screen reader would.
  QAccessible::deleteAccessibleInterface(
      QAccessible::uniqueId(QAccessible::queryAccessibleInterface(ScoreGrid(form))));
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(ScoreGrid(form));
  QAccessibleTableInterface* table = grid->tableInterface();
  QStringList rows;
  for (int row = 0; row < table->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
      cells << table->cellAt(row, column)->text(QAccessible::Name);
    const QString description = table->cellAt(row, kScoreColumn)->text(QAccessible::Description);
    if (!description.isEmpty()) cells << description;
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

int CurrentSheetRow(const QWidget* form) { return ScoreGrid(form)->currentIndex().row(); }

}  // namespace velmora::test
