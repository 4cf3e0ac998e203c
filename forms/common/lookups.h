#pragma once

// Lookups that several forms make: whether a key is taken, and the texts of one
// column for a list.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_set.h"
#include "data/table_store.h"

class QWidget;

namespace velmora {

// Whether a stored record of the store's table holds `key`, as the table matches
// keys. std::nullopt after showing why the lookup could not run.
std::optional<bool> KeyIsTaken(QWidget* parent, const data::TableStore& store,
                               const data::Key& key);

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
