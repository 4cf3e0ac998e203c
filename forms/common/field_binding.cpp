/*
 * Carries text both ways between the current row of a record set and a form's controls, driven by
 * the binding table. Showing sends each stored value through the binding's format. Writing reads
 * the controls back through WrittenText into BoundValues, which needs the values from before the
 * change to tell NULL from empty text.
 */
#include "field_binding.h"

#include <QWidget>
#include <stdexcept>

#include "control_text.h"
#include "data/date_text.h"
#include "data/text.h"
#include "text.h"

namespace velmora {

namespace {

bool hasCurrentRow(const data::RecordSet* records) {
  return records && records->IsOpen() && records->RecordCount() > 0 && !records->Eof() &&
         !records->Bof();
}

// The first entry whose name matches decides. A column missing from `previous` counts as not NULL,
// so its empty control is written as empty text.
bool previousWasNull(const data::ColumnValues& previous, std::string_view column) {
  for (const data::ColumnValue& value : previous)
    if (data::EqualsIgnoringAsciiCase(value.column, column)) return !value.value;
  return false;
}

}  // namespace

QString AsText(const std::optional<std::string>& value) {
  return value ? QString::fromStdString(*value) : QString();
}

QString AsDate(const std::optional<std::string>& value) {
  return QString::fromStdString(data::ShowDate(value));
}

void ShowRecord(data::RecordSet* records, const Bindings& bindings) {
  // Tested once before the loop, since reading a field needs a row to stand on.
  const bool showing = hasCurrentRow(records);
  for (const FieldBinding& binding : bindings)
    SetControlText(binding.control,
                   showing ? binding.format(records->Fields(binding.column).Value()) : QString());
}

QString WrittenText(const FieldBinding& binding) {
  const QString text = ControlText(binding.control);
  return binding.trimmed ? TrimBlanks(text) : text;
}

const FieldBinding& BindingOf(const Bindings& bindings, std::string_view column) {
  for (const FieldBinding& binding : bindings)
    if (data::EqualsIgnoringAsciiCase(binding.column, column)) return binding;
  // An unbound column is a mistake in the form's code, not a database failure, hence logic_error.
  throw std::logic_error("no control is bound to column " + std::string(column));
}

data::ColumnValues BoundValues(const Bindings& bindings, const data::ColumnValues& previous) {
  data::ColumnValues values;
  for (const FieldBinding& binding : bindings) {
    // Trimming comes before the NULL test, so in a trimmed field that was NULL, typing only blanks
    // still keeps NULL.
    const QString text = WrittenText(binding);
    // A NULL that another tool stored stays NULL while the user leaves it empty.
    const bool keepsNull = text.isEmpty() && previousWasNull(previous, binding.column);
    values.push_back({std::string(binding.column),
                      keepsNull ? std::nullopt : std::optional(text.toStdString())});
  }
  return values;
}

data::ColumnValues CurrentValues(data::RecordSet& records) {
  data::ColumnValues values;
  values.reserve(records.FieldCount());
  for (std::size_t position = 0; position < records.FieldCount(); ++position) {
    const data::Field field = records.Fields(position);
    values.push_back({field.Name(), field.Value()});
  }
  return values;
}

void SetBoundControlsEnabled(const Bindings& bindings, bool enabled) {
  for (const FieldBinding& binding : bindings) binding.control->setEnabled(enabled);
}

}  // namespace velmora
