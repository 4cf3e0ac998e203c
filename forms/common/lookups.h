#pragma once

// Lookups that several forms make: a scan for a trimmed value, a bound key
// lookup, and the texts of one column for a list.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_set.h"

class QWidget;

namespace velmora {

// Walks `records` from where it stands to its end: true at the first row whose
// column, trimmed of blanks, equals `trimmedText` exactly (letter case counts).
// The record set is then on that row, else at its end. Throws DbError.
bool HoldsTrimmed(data::RecordSet& records, std::size_t column, const QString& trimmedText);

// Whether `lookup`, run with `key` bound, finds a row. std::nullopt after showing
// why the lookup could not run.
std::optional<bool> KeyIsTaken(QWidget* parent, const std::string& lookup,
                               const std::vector<std::string>& key);

// True when `lookup`, run with `key` bound, finds no row. Otherwise false, after
// showing `takenMessage` and moving the focus into `keyControl`, or after showing
// why the lookup could not run.
bool KeyIsFree(QWidget* parent, const std::string& lookup, const std::vector<std::string>& key,
               const QString& takenMessage, QWidget* keyControl);

// The texts of one column (by position or by name) of every row of `statement`,
// in the order the database delivers them, duplicates kept; NULL as the empty
// text. std::nullopt after showing why they could not be read.
std::optional<QStringList> ColumnTexts(QWidget* parent, const std::string& statement,
                                       const std::vector<std::string>& params,
                                       std::size_t position);
std::optional<QStringList> ColumnTexts(QWidget* parent, const std::string& statement,
                                       const std::vector<std::string>& params,
                                       std::string_view name);

}  // namespace velmora
