#pragma once

#include <QFontMetrics>
#include <QString>
#include <functional>

class QTableWidget;

namespace velmora {

// The width a grid column takes for its title and the texts of its first `rows` rows
// (`cell` gives each): as wide as the widest, except that content grows it by at most
// a set number of wide characters, so that a long address is cut short with "…" rather
// than push the other columns out of view; never narrower than its title.
int FittedColumnWidth(const QFontMetrics& metrics, const QString& title,
                      const std::function<QString(int row)>& cell, int rows);

// The width FittedColumnWidth gives a column whose texts are as long as content may grow it.
int WidestFittedColumnWidth(const QFontMetrics& metrics, const QString& title);

// Every column of `grid` sized so from its header and its rows.
void FitColumns(QTableWidget& grid);

}  // namespace velmora
