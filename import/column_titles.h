#pragma once

// How a file's first row names the columns of a table: by the Chinese titles the
// query grids use, or by the column names.

#include <cstddef>
#include <optional>
#include <string_view>

#include "data/schema.h"

namespace velmora::import {

// The Chinese title of column `column` of `table`; nullptr when it has none.
const char* ColumnTitle(const data::TableDefinition& table, std::size_t column);

// The column a heading names: trimmed of blanks, the column's title, or its name in
// any letter case. std::nullopt for none.
std::optional<std::size_t> ColumnOfHeading(const data::TableDefinition& table,
                                           std::string_view heading);

}  // namespace velmora::import
