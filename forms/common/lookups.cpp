/*
 * Runs read-only queries on behalf of the forms and turns a database failure into an error box and
 * std::nullopt. Callers must therefore tell "no answer" apart from false or an empty list. The two
 * ColumnTexts overloads share one template and differ only in how they address the column.
 */
#include "lookups.h"

#include <QWidget>

#include "db_error_box.h"
#include "field_binding.h"

namespace velmora {

namespace {

template <class Column>
std::optional<QStringList> columnTexts(QWidget* parent, const std::string& statement,
                                       const std::vector<std::string>& params, Column column) {
  auto records = OpenOrWarn(parent, statement, params, data::Access::ReadOnly);
  if (!records) return std::nullopt;
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(records->RecordCount()));
  // Stepping through the rows can fail after the query has opened. The texts gathered so far are
  // then dropped, so that a caller cannot take part of a list for the whole.
  try {
    for (; !records->Eof(); records->MoveNext()) texts << AsText(records->Fields(column).Value());
  } catch (const data::DbError& error) {
    ShowDbError(parent, error);
    return std::nullopt;
  }
  return texts;
}

}  // namespace

std::optional<bool> KeyIsTaken(QWidget* parent, const data::TableStore& store,
                               const data::Key& key) {
  auto holders =
      OpenOrWarn(parent, store.KeyLookup(), store.KeyParams(key), data::Access::ReadOnly);
  if (!holders) return std::nullopt;
  const bool taken = store.HoldsKey(*holders, key);
  holders->Close();
  return taken;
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
