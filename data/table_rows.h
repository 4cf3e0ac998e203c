#pragma once

// Streaming reads of whole tables, for the admin tool's copy, export and import:
// rows go by one at a time instead of being held like a record set's.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schema.h"

namespace velmora::data {

namespace odbc {
class Connection;
class Statement;
}  // namespace odbc
struct Dialect;

// One row's values as UTF-8 text, std::nullopt for NULL.
using Row = std::vector<std::optional<std::string>>;

// The same row as views, valid only during the call it is handed to.
using RowView = std::vector<std::optional<std::string_view>>;

// "SELECT c1, c2, … FROM table": the table's columns by name in their order.
std::string SelectColumns(const TableDefinition& table);

// Runs `select` (no parameters) and hands each row to `each` in the order the
// engine delivers them; the row is reused between calls. Throws DbError, and
// whatever `each` throws.
void ForEachRow(odbc::Connection& connection, const std::string& select,
                const std::function<void(const Row&)>& each);

// The same for a statement already executed, which must give a result; returns the
// number of rows handed over.
std::size_t ForEachRow(odbc::Statement& statement, const std::function<void(const Row&)>& each);

// The same without copying a value: each row's views point into the driver's
// buffers.
//
// With `readAgain`, which executes the same SELECT afresh and gives its statement,
// inside a snapshot that makes it give the same rows in the same order: rows come
// in whole blocks even where the driver cuts off a value longer than its buffer
// inside one (SQLite), and at such a block the result is read again, a row at a
// time, from the first row not yet handed over.
std::size_t ForEachRowView(odbc::Statement& statement,
                           const std::function<void(const RowView&)>& each,
                           const std::function<std::unique_ptr<odbc::Statement>()>& readAgain = {});

// The number of bytes that the text values of `table` hold as the engine stores
// them, which may be more than a read delivers: the SQLite driver ends a text at
// its first NUL byte. Throws DbError.
std::size_t StoredTextBytes(odbc::Connection& connection, const TableDefinition& table);
// Its query, one row of one number, as `dialect` writes it.
std::string StoredTextBytesSelect(const Dialect& dialect, const TableDefinition& table);

// The number of rows of `table`. Throws DbError.
std::size_t CountRows(odbc::Connection& connection, const std::string& table);

}  // namespace velmora::data
