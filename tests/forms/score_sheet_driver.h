#pragma once

// Working the score sheet's grid as a user does, from the keyboard, and reading it
// as a screen reader does, through the table interface.

#include <QString>
#include <QStringList>

class QTableView;
class QWidget;

namespace velmora::test {

QTableView* ScoreGrid(const QWidget* form);

// From the 成绩 cell of `row` down: types each score over the cell, or presses
// Delete for an empty one, then Enter. The form must be the active window.
void TypeScores(QWidget* form, int row, const QStringList& scores);

// Puts `text` on the clipboard and pastes it with Ctrl+V into the 成绩 cell of `row`.
void PasteScores(QWidget* form, int row, const QString& text);

// Every row as the table interface reads it, "学号|姓名|成绩", the 成绩 cell's
// accessible description appended after a "|" when it has one.
QStringList SheetRows(const QWidget* form);

// The row of the grid's current cell, -1 without one.
int CurrentSheetRow(const QWidget* form);

}  // namespace velmora::test
