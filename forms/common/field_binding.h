#pragma once

// A form's binding table: which control shows and writes which column of its
// table, whether the text is written trimmed of blanks, and how a stored value
// is shown. The table is stated once per form and drives showing a record,
// writing a new or changed one, and enabling the fields.

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_set.h"

class QWidget;

namespace velmora {

// Turns a stored value into the text a control shows.
using DisplayFormat = QString (*)(const std::optional<std::string>& value);

// The value as text; NULL as the empty text.
QString AsText(const std::optional<std::string>& value);

// A stored date as yyyy-mm-dd, whatever form of the date test it was stored in; a
// stored text that is not a date as it stands; NULL as the empty text.
QString AsDate(const std::optional<std::string>& value);

struct FieldBinding {
  std::size_t position;  // the column written, and shown unless shownFrom names one
  QWidget* control;
  bool trimmed = true;  // written trimmed of blanks, else as typed
  DisplayFormat format = AsText;
  std::string_view shownFrom = {};  // a column name to show instead of the position
};
using Bindings = std::vector<FieldBinding>;

// Shows the current record in the controls, in the table's order; with no
// record set or no current record the controls are emptied.
void ShowRecord(data::RecordSet* records, const Bindings& bindings);

// The text each control would write, trimmed where its binding says.
QString WrittenText(const FieldBinding& binding);

// Sets every bound column of the current row (or of the row begun by AddNew) to
// its control's text. Where `previous` (the values by column position before the
// change) read NULL and the text is empty, NULL is written back. Throws DbError.
void SetBoundValues(data::RecordSet& records, const Bindings& bindings,
                    const std::vector<std::optional<std::string>>& previous = {});

// The current row's values by column position. Throws DbError.
std::vector<std::optional<std::string>> CurrentValues(data::RecordSet& records);

// Appends a row holding the controls' texts: AddNew, the values, Update. Throws
// DbError; a refused row is not stored.
void AppendRecord(data::RecordSet& records, const Bindings& bindings);

void SetBoundControlsEnabled(const Bindings& bindings, bool enabled);

}  // namespace velmora
