#pragma once

// A grid's result as an Excel workbook (.xlsx), for spreadsheet programs: unlike CSV,
// the file says which cells are text and which are numbers, so a 13-digit student
// number keeps every digit and its leading zeros, and Chinese needs no choice of
// encoding.

#include <QString>

#include "grid_export.h"

namespace velmora {

class ResultGridModel;

// The most result rows one sheet takes, the titles' row aside.
inline constexpr int kXlsxMaxRows = 1048575;

// Writes one sheet: the titles in bold in the first row (which stays in view when
// scrolling), then every result row in the order shown. Number columns hold a number
// wherever the cell passes the numeric test; every other cell, identifiers and dates
// included, holds its text exactly as the grid shows it, identifier columns formatted
// as text. Empty cells stay empty. Each column is as wide as its widest text, within
// bounds. The workbook goes to a temporary file beside `path`, readable by its owner
// only, that replaces `path` only once it is whole; a failure or a stop by `progress`
// leaves `path` as it was and nothing behind.
GridFileWrite WriteXlsxFile(const QString& path, const ResultGridModel& model,
                            const Progress& progress = {});

}  // namespace velmora
