/*
 * Creates the database's tables and indexes and checks that they look as the program expects. The
 * expected columns come from the table descriptors, and from a list kept here for the log and role
 * tables; both the CREATE statements and the checks work from them. Creating reports failure by
 * throwing, except in CreateMissingLogTables, while the checks collect their findings as texts, an
 * empty list meaning that nothing was found.
 */
#include "schema.h"

#include "odbc.h"
#include "record_set.h"
#include "table_descriptor.h"
#include "text.h"

namespace velmora::data {

namespace {

// Non-unique indexes on the columns the forms look rows up by. The forms enforce
// uniqueness themselves, and a plan may hold the same course twice.
struct IndexDefinition {
  const char* name;
  const char* table;
  const char* columns;
};

// The statements built from this list use IF NOT EXISTS, which goes by the index's name: new
// columns under an old name leave an existing index as it is.
const IndexDefinition kIndexes[] = {
    {"user_info_user_id", "user_Info", "user_ID"},
    {"student_info_student_id", "student_Info", "student_ID"},
    // A class's list, and a grade's: its numbers are read from the index alone.
    {"student_info_class_no", "student_Info", "class_No, student_ID"},
    {"class_info_class_no", "class_Info", "class_No"},
    {"course_info_course_no", "course_Info", "course_No"},
    {"gradecourse_info_grade", "gradecourse_Info", "grade"},
    {"result_info_key", "result_Info", "exam_No, student_ID, course_Name"},
    // An exam's results of a class or of a grade's classes, for their figures.
    {"result_info_exam_class", "result_Info", "exam_No, class_No"},
    {"schoolyear_info_year", "schoolyear_Info", "graduate_Year"},
    {"graduate_info_year", "graduate_Info", "graduate_Year"},
};

}  // namespace

// Built once, on the first call, so later calls return the same list.
const std::vector<TableDefinition>& Tables() {
  static const std::vector<TableDefinition> tables = [] {
    std::vector<TableDefinition> definitions;
    for (const TableDescriptor* table : TableDescriptors())
      definitions.push_back({table->name, table->columns});
    return definitions;
  }();
  return tables;
}

// The names and their order are repeated in the CREATE statements of logTableStatements, and
// checkTables compares by position, so a change here has to be made there too.
const std::vector<TableDefinition>& LogTables() {
  static const std::vector<TableDefinition> tables = {
      {"change_Log",
       {"change_No", "changed_At", "user_ID", "table_Name", "row_Key", "action", "old_Values",
        "new_Values"}},
      {"user_Role", {"user_ID", "role"}},
  };
  return tables;
}

namespace {

// change_No comes from the database, in increasing order, on each engine its own way.
std::vector<std::string> logTableStatements(const Dialect& dialect) {
  return {
      std::string("CREATE TABLE IF NOT EXISTS change_Log (change_No ") + dialect.numberedKey +
          ", changed_At TEXT, user_ID TEXT, table_Name TEXT, row_Key TEXT, "
          "action TEXT, old_Values TEXT, new_Values TEXT)",
      // The lockout reads a user's latest logins; undo looks for later changes of a key.
      "CREATE INDEX IF NOT EXISTS change_log_user ON change_Log (user_ID, action)",
      "CREATE INDEX IF NOT EXISTS change_log_key ON change_Log (table_Name, row_Key)",
      "CREATE TABLE IF NOT EXISTS user_Role (user_ID TEXT, role TEXT)",
  };
}

void createLogTables(odbc::Connection& connection) {
  for (const std::string& sql : logTableStatements(connection.dialect())) connection.execute(sql);
}

// The condition 1 = 0 selects no rows, so this only asks whether the table can be read. Any
// DbError counts as no, whether the table is absent or the user may not read it.
bool tableAnswers(odbc::Connection& connection, const char* table) {
  try {
    connection.execute(std::string("select * from ") + table + " where 1 = 0");
    return true;
  } catch (const DbError&) {
    return false;
  }
}

}  // namespace

void CreateMissingLogTables(odbc::Connection& connection) {
  bool missing = false;
  for (const auto& table : LogTables()) missing = missing || !tableAnswers(connection, table.name);
  // With both tables in place no CREATE is sent, so a user without the right to create tables is
  // not held up.
  if (!missing) return;
  try {
    // Runs every statement even if just one table is missing; IF NOT EXISTS passes over what is
    // there. The first failure ends the run.
    createLogTables(connection);
  } catch (const DbError&) {
    // Not the owner: the write that needs the table reports it.
  }
}

// The order matters: an index can only be created once its table exists, so the tables come before
// kIndexes, and logTableStatements keeps the same order within itself.
std::vector<std::string> SchemaStatements(const Dialect& dialect) {
  std::vector<std::string> statements;
  for (const auto& table : Tables()) {
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + table.name + " (";
    // Every column is TEXT; columns a and b give "(a TEXT, b TEXT)".
    for (std::size_t i = 0; i < table.columns.size(); ++i)
      sql += std::string(i ? ", " : "") + table.columns[i] + " TEXT";
    statements.push_back(sql + ")");
  }
  for (const auto& index : kIndexes)
    statements.push_back(std::string("CREATE INDEX IF NOT EXISTS ") + index.name + " ON " +
                         index.table + " (" + index.columns + ")");
  for (std::string& sql : logTableStatements(dialect)) statements.push_back(std::move(sql));
  return statements;
}

// Can be run again on an existing database. A table that is already there keeps its columns even
// if they differ from the definition, which CheckSchema then reports.
void CreateSchema(odbc::Connection& connection) {
  for (const std::string& sql : SchemaStatements(connection.dialect())) connection.execute(sql);
}

namespace {

// A record set that only reads shares the caller's connection without owning it.
std::shared_ptr<odbc::Connection> borrow(odbc::Connection& connection) {
  // The empty deleter leaves the connection alone when the last pointer goes, so the caller's
  // connection must outlive each record set opened on it.
  return {&connection, [](odbc::Connection*) {}};
}

std::vector<std::string> checkTables(odbc::Connection& connection,
                                     const std::vector<TableDefinition>& tables) {
  std::vector<std::string> problems;
  std::shared_ptr<odbc::Connection> borrowed = borrow(connection);
  for (const auto& table : tables) {
    std::string found;
    bool matches = false;
    try {
      // No rows are fetched; the record set is opened for its column names alone.
      auto records = RecordSet::Open(
          borrowed, std::string("select * from ") + table.name + " where 1 = 0", {});
      // Equal counts are needed before columns[i] may be read: with 3 columns found and 2
      // expected, matches is false from the start, the comparison below is skipped, and the loop
      // only gathers names for the message.
      matches = records->FieldCount() == table.columns.size();
      for (std::size_t i = 0; i < records->FieldCount(); ++i) {
        const std::string& name = records->Fields(i).Name();
        found += (i ? ", " : "") + name;
        // Names are compared without regard to ASCII case, since engines differ in how they fold
        // unquoted names.
        if (matches && !EqualsIgnoringAsciiCase(name, table.columns[i])) matches = false;
      }
    } catch (const DbError& error) {
      // A table that cannot be read becomes a finding of its own, and the remaining tables are
      // still checked.
      problems.push_back(std::string(table.name) + ": " + error.what());
      continue;
    }
    if (!matches) {
      std::string expected;
      for (std::size_t i = 0; i < table.columns.size(); ++i)
        expected += std::string(i ? ", " : "") + table.columns[i];
      problems.push_back(std::string(table.name) + ": columns are (" + found + "), expected (" +
                         expected + ")");
    }
  }
  return problems;
}

}  // namespace

std::vector<std::string> CheckSchema(odbc::Connection& connection) {
  return checkTables(connection, Tables());
}

std::vector<std::string> CheckLogTables(odbc::Connection& connection) {
  return checkTables(connection, LogTables());
}

std::vector<std::string> CheckIntegrity(odbc::Connection& connection) {
  const char* check = connection.dialect().integrityCheck;
  // A null check means that the dialect has none to run, and the result is then the same as for a
  // database without findings.
  if (!check) return {};
  std::vector<std::string> problems;
  try {
    auto findings = RecordSet::Open(borrow(connection), check, {});
    for (findings->MoveFirst(); !findings->Eof(); findings->MoveNext()) {
      std::string finding = findings->Fields(0).Value().value_or("");
      // The single word "ok" is the answer of a check that found nothing; any other row is kept as
      // a finding, a NULL as an empty one.
      if (finding != "ok") problems.push_back("quick_check: " + finding);
    }
  } catch (const DbError& error) {
    // A check that fails to run is reported as a finding too, after those already read.
    problems.push_back(std::string("quick_check: ") + error.what());
  }
  return problems;
}

}  // namespace velmora::data
