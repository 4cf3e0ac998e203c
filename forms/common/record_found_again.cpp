/*
 * Looks for a record from an earlier read by scanning the new one, comparing copies of whole
 * records and, failing that, their trimmed keys.
 */
#include "record_found_again.h"

#include "data/text.h"

namespace velmora {

RecordValues ValuesOf(data::RecordSet& records) {
  RecordValues values;
  for (std::size_t position = 0; position < records.FieldCount(); ++position)
    values.push_back(records.Fields(position).Value());
  return values;
}

RecordFoundAgain FindRecordAgain(data::RecordSet& fresh, const RecordValues& before,
                                 const std::vector<std::size_t>& keyColumns) {
  // The first record with the same key is only remembered, since a later one may still equal
  // `before` in every value.
  std::optional<data::RecordBookmark> sameKey;
  const auto trimmedKey = [&](const RecordValues& values) {
    std::vector<std::string_view> key;
    // NULL counts as an empty key here, whereas the comparison of whole records tells the two
    // apart.
    for (std::size_t column : keyColumns)
      key.push_back(data::TrimBlanks(values.at(column) ? std::string_view(*values.at(column))
                                                       : std::string_view()));
    return key;
  };
  for (fresh.MoveFirst(); !fresh.Eof(); fresh.MoveNext()) {
    const RecordValues values = ValuesOf(fresh);
    if (values == before) return {RecordFoundAgain::State::Unchanged, fresh.Bookmark()};
    if (!keyColumns.empty() && !sameKey && trimmedKey(values) == trimmedKey(before))
      sameKey = fresh.Bookmark();
  }
  if (!sameKey) return {RecordFoundAgain::State::Gone, std::nullopt};
  // The scan ended at EOF, so go back to the remembered record.
  fresh.SetBookmark(*sameKey);
  return {RecordFoundAgain::State::Changed, sameKey};
}

}  // namespace velmora
