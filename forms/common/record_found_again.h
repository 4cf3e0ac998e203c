#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/record_set.h"

namespace velmora {

// Where a record read before is in a fresh read of its table.
struct RecordFoundAgain {
  enum class State { Unchanged, Changed, Gone } state;
  std::optional<data::RecordBookmark> bookmark;  // Unchanged, Changed: the record
};

using RecordValues = std::vector<std::optional<std::string>>;

// The current record's values by column position. Throws DbError.
RecordValues ValuesOf(data::RecordSet& records);

// Finds the record that held `before` (its values by column position) in `fresh`:
// a row holding the same values is the record unchanged; else a row holding the
// same key (the values of `keyColumns`, compared trimmed) is the record, changed
// meanwhile. Without key columns a changed record cannot be told from a gone one.
// Leaves `fresh` on the record when found. Throws DbError.
RecordFoundAgain FindRecordAgain(data::RecordSet& fresh, const RecordValues& before,
                                 const std::vector<std::size_t>& keyColumns);

}  // namespace velmora
