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
#include "data/table_store.h"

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
  std::string_view column;  // the column shown and written, by its name in any letter case
  QWidget* control;
  bool trimmed = true;  // written trimmed of blanks, else as typed
  DisplayFormat format = AsText;
};
using Bindings = std::vector<FieldBinding>;

// Shows the current record in the controls, in the table's order; with no
// record set or no current record the controls are emptied.
void ShowRecord(data::RecordSet* records, const Bindings& bindings);

// The text each control would write, trimmed where its binding says.
QString WrittenText(const FieldBinding& binding);

// The control of the column named `column`; throws std::logic_error when none is.
const FieldBinding& BindingOf(const Bindings& bindings, std::string_view column);

// Every bound column's value: its control's text. Where `previous` (the values
// before the change) read NULL and the text is empty, NULL is written back.
data::ColumnValues BoundValues(const Bindings& bindings, const data::ColumnValues& previous = {});

// The current row's values, each with its column's name. Throws DbError.
data::ColumnValues CurrentValues(data::RecordSet& records);

void SetBoundControlsEnabled(const Bindings& bindings, bool enabled);

}  // namespace velmora
