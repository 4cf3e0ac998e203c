#pragma once

#include <string>
#include <vector>

namespace velmora::data {

namespace odbc {
class Connection;
}
struct Dialect;

// The tables with their columns in the order the forms rely on: they read and
// write columns by position. The six record tables come first, then the three of
// the school year (schoolyear_Info, graduate_Info, graduateclass_Info).
struct TableDefinition {
  const char* name;
  std::vector<const char*> columns;
};

const std::vector<TableDefinition>& Tables();

// The two tables of who may do what and who did it: change_Log (change_No, which the
// database assigns in increasing order, changed_At, user_ID, table_Name, row_Key,
// action, old_Values, new_Values) and user_Role (user_ID, role). They are not among
// the six: export, import and copy move the office's records, not its history.
const std::vector<TableDefinition>& LogTables();

// Creates change_Log and user_Role where they are missing and the role may create
// tables, so that a database made before them gains them at the next login; where
// the role may not (the office role on a server), the owner's init does it. Never
// throws: a table still missing makes the first write that needs it fail.
void CreateMissingLogTables(odbc::Connection& connection);

// Creates whatever table or index is missing, the log tables included. Every column is text, the
// two dates of student_Info included (as yyyy-mm-dd), so every value reads back byte for byte on
// either engine. Identifiers are unquoted, so letter case does not matter. Throws DbError.
void CreateSchema(odbc::Connection& connection);
// The statements CreateSchema runs, as `dialect` writes them: for a session that is no
// ODBC connection (the COPY path of a copy).
std::vector<std::string> SchemaStatements(const Dialect& dialect);

// One line per table that is missing or whose columns differ from the required
// order; empty when all is well.
std::vector<std::string> CheckSchema(odbc::Connection& connection);
// The same for the two log tables.
std::vector<std::string> CheckLogTables(odbc::Connection& connection);

// On SQLite, what PRAGMA quick_check finds (damaged pages, broken indexes), a line
// each, or the error that stopped it; empty when it answers "ok" and on engines
// without such a check, whose servers guard their own files.
std::vector<std::string> CheckIntegrity(odbc::Connection& connection);

}  // namespace velmora::data
