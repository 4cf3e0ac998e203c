#pragma once

// What lets one PostgreSQL test schema serve the tests of a process one after another: a
// schema made, granted and dropped again for every test costs some thirty statements of DDL
// and the owner's login, several times the test itself for most of them. Between two tests
// the schema is emptied instead, when nothing but rows changed in it.

#include <memory>
#include <string>

namespace velmora::data::odbc {
class Connection;
}

namespace velmora::test {

// Everything of `schema` that a fresh schema made the same way would show alike, rows and
// row counts aside: its owner and rights, its relations with their kind, owner, rights and
// options, columns, defaults, indexes, constraints, triggers, rules, policies, routines,
// types, comments, gathered statistics and whether each table was ever analysed; and of the
// connection's session, its settings, temporary tables and advisory locks. Two schemas with the
// same fingerprint differ in their rows only.
std::string CatalogFingerprint(data::odbc::Connection& connection, const std::string& schema);

// Empties every table of `schema` in one statement, numbering columns started again.
// Throws DbError (a lock another connection still holds, after the lock timeout).
void EmptyTables(data::odbc::Connection& connection, const std::string& schema);

// The schema a finished test left for the next one of the process: its name, the owner's
// connection searching it, and its fingerprint as made.
struct ReusableSchema {
  std::string name;
  std::shared_ptr<data::odbc::Connection> owner;
  std::string fingerprint;
};

// Takes the schema left for reuse, if any; an empty name when there is none.
ReusableSchema TakeReusableSchema();

// Leaves `schema` for the next test of the process, unless one is left already: returns
// false then, and the caller drops its own. The last one left is dropped when the process
// ends.
bool LeaveForReuse(ReusableSchema schema);

}  // namespace velmora::test
