/*
 * Carries values between a record set's current row and a form's controls, as a table of bindings
 * directs. Showing takes a column's value through the binding's format into the control; writing
 * takes the control's text, trimmed or as typed, into the column at the binding's position. To
 * change an existing row without turning its NULLs into empty texts, a caller reads CurrentValues
 * first and hands the result to SetBoundValues.
 */
#include "field_binding.h"

#include <QWidget>

#include "busy_cursor.h"
#include "control_text.h"
#include "data/date_text.h"
#include "text.h"

namespace velmora {

namespace {

// The null and IsOpen tests stand first, so the later calls reach only an open record set.
bool hasCurrentRow(const data::RecordSet* records) {
  return records && records->IsOpen() && records->RecordCount() > 0 && !records->Eof() &&
         !records->Bof();
}

std::optional<std::string> shownValue(data::RecordSet& records, const FieldBinding& binding) {
  return binding.shownFrom.empty() ? records.Fields(binding.position).Value()
                                   : records.Fields(binding.shownFrom).Value();
}

}  // namespace

QString AsText(const std::optional<std::string>& value) {
  return value ? QString::fromStdString(*value) : QString();
}

QString AsDate(const std::optional<std::string>& value) {
  return QString::fromStdString(data::ShowDate(value));
}

void ShowRecord(data::RecordSet* records, const Bindings& bindings) {
  // Without a current row shownValue is not called, so a null `records` is never dereferenced.
  const bool showing = hasCurrentRow(records);
  for (const FieldBinding& binding : bindings)
    SetControlText(binding.control,
                   showing ? binding.format(shownValue(*records, binding)) : QString());
}

QString WrittenText(const FieldBinding& binding) {
  const QString text = ControlText(binding.control);
  return binding.trimmed ? TrimBlanks(text) : text;
}

// A column beyond the end of `previous` counts as not NULL before. AppendRecord passes none, so an
// empty control is stored there as an empty text.
void SetBoundValues(data::RecordSet& records, const Bindings& bindings,
                    const std::vector<std::optional<std::string>>& previous) {
  for (const FieldBinding& binding : bindings) {
    const QString text = WrittenText(binding);
    // A NULL that another tool stored stays NULL while the user leaves it empty.
    const bool keepsNull =
        text.isEmpty() && binding.position < previous.size() && !previous[binding.position];
    records.Fields(binding.position)
        .SetValue(keepsNull ? std::nullopt : std::optional(text.toStdString()));
  }
}

std::vector<std::optional<std::string>> CurrentValues(data::RecordSet& records) {
  std::vector<std::optional<std::string>> values;
  values.reserve(records.FieldCount());
  for (std::size_t position = 0; position < records.FieldCount(); ++position)
    values.push_back(records.Fields(position).Value());
  return values;
}

void AppendRecord(data::RecordSet& records, const Bindings& bindings) {
  const BusyCursor busy;
  records.AddNew();
  SetBoundValues(records, bindings);
  records.Update();
}

void SetBoundControlsEnabled(const Bindings& bindings, bool enabled) {
  for (const FieldBinding& binding : bindings) binding.control->setEnabled(enabled);
}

}  // namespace velmora
