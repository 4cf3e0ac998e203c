/*
 * Runs small read-only queries for the forms and turns their rows into an answer: a match, a yes
 * or no, or a list of texts. A query that cannot be opened gives std::nullopt, which KeyIsFree
 * turns into false. HoldsTrimmed instead walks a record set its caller has opened and lets a
 * DbError pass to that caller.
 */
#include "lookups.h"

#include <QWidget>

#include "db_error_box.h"
#include "field_binding.h"
#include "message_box.h"
#include "text.h"

namespace velmora {

namespace {

// Column is a position or a name, whichever Fields() is to be called with, so both ColumnTexts
// overloads share one loop. A read error midway drops the texts gathered so far rather than return
// a partial list.
template <class Column>
std::optional<QStringList> columnTexts(QWidget* parent, const std::string& statement,
                                       const std::vector<std::string>& params, Column column) {
  auto records = OpenOrWarn(parent, statement, params, data::Access::ReadOnly);
  if (!records) return std::nullopt;
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(records->RecordCount()));
  try {
    for (; !records->Eof(); records->MoveNext()) texts << AsText(records->Fields(column).Value());
  } catch (const data::DbError& error) {
    ShowDbError(parent, error);
    return std::nullopt;
  }
  return texts;
}

}  // namespace

bool HoldsTrimmed(data::RecordSet& records, std::size_t column, const QString& trimmedText) {
  for (; !records.Eof(); records.MoveNext())
    if (TrimBlanks(AsText(records.Fields(column).Value())) == trimmedText) return true;
  return false;
}

std::optional<bool> KeyIsTaken(QWidget* parent, const std::string& lookup,
                               const std::vector<std::string>& key) {
  auto holders = OpenOrWarn(parent, lookup, key, data::Access::ReadOnly);
  if (!holders) return std::nullopt;
  const bool taken = !holders->Eof();
  holders->Close();
  return taken;
}

bool KeyIsFree(QWidget* parent, const std::string& lookup, const std::vector<std::string>& key,
               const QString& takenMessage, QWidget* keyControl) {
  const std::optional<bool> taken = KeyIsTaken(parent, lookup, key);
  if (taken.value_or(false)) {
    WarningBox(parent, takenMessage);
    keyControl->setFocus(Qt::OtherFocusReason);
  }
  // An empty optional is not equal to false, so a failed lookup counts as not free, while
  // value_or(false) above keeps it from showing the taken message.
  return taken == false;
}

std::optional<QStringList> ColumnTexts(QWidget* parent, const std::string& statement,
                                       const std::vector<std::string>& params,
                                       std::size_t position) {
  return columnTexts(parent, statement, params, position);
}

std::optional<QStringList> ColumnTexts(QWidget* parent, const std::string& statement,
                                       const std::vector<std::string>& params,
                                       std::string_view name) {
  return columnTexts(parent, statement, params, name);
}

}  // namespace velmora
