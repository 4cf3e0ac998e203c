#pragma once

// How each engine names one physical row, so that a record set's writes touch the
// row it read and no other.

#include <string>
#include <string_view>

namespace velmora::data {

// The column that holds a row's identity, the marker that compares a text
// parameter with it, and whether a write can return the new one.
struct RowIdentity {
  const char* dbms;
  const char* column;
  const char* marker;
  // PostgreSQL's ctid moves with every update, so writes return the new one; an
  // SQLite rowid stays, and an insert asks for last_insert_rowid().
  bool returning;
};

// The identity of the engine named `dbms` as the driver reports SQL_DBMS_NAME;
// null for an engine without one.
const RowIdentity* RowIdentityOf(const std::string& dbms);

// "select …" with `column` put first as velmora_row_identity; empty for any other
// statement, for SELECT DISTINCT or ALL, whose rows need not be rows of the table,
// and for a SELECT without FROM.
std::string WithIdentityColumn(std::string_view sql, const char* column);

}  // namespace velmora::data
