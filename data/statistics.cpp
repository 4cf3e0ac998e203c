#include "statistics.h"

#include "db_error.h"
#include "odbc.h"

namespace velmora::data {

namespace {

// Rows SQLite reads per index when it analyses: enough for its planner, and the
// analysis of a million results then takes milliseconds instead of a full scan.
constexpr const char* kSqliteAnalysisLimit = "PRAGMA analysis_limit = 1000";

// Whether the connection's role owns `table`, directly, through a role it belongs
// to, as the database's owner or as a superuser: the roles ANALYZE does not skip.
bool mayAnalyse(odbc::Connection& connection, const std::string& table) {
  odbc::Statement statement(connection);
  statement.execute(
      "select 1 from pg_class c where c.oid = to_regclass(?) and (pg_has_role(c.relowner, "
      "'USAGE') or pg_has_role((select datdba from pg_database where datname = "
      "current_database()), 'USAGE'))",
      {table});
  return statement.fetch();
}

}  // namespace

StatisticsRefresh RefreshStatistics(odbc::Connection& connection,
                                    const std::vector<std::string>& tables) {
  StatisticsRefresh refresh;
  // SQLite's PRAGMA optimize analyses only tables its connection has queried, so a
  // table loaded in one go would keep no statistics: each is analysed by name.
  const bool sqlite = connection.dbmsName() == "SQLite";
  std::size_t done = 0;
  try {
    if (sqlite) connection.execute(kSqliteAnalysisLimit);
    for (; done < tables.size(); ++done) {
      if (!sqlite && !mayAnalyse(connection, tables[done])) {
        refresh.leftToServer.push_back(tables[done]);
        continue;
      }
      // The names are the schema's own tables, never outside input.
      connection.execute("ANALYZE " + tables[done]);
    }
  } catch (const DbError& error) {
    refresh.failure = error.what();
    refresh.leftToServer.insert(refresh.leftToServer.end(),
                                tables.begin() + static_cast<std::ptrdiff_t>(done), tables.end());
  }
  return refresh;
}

}  // namespace velmora::data
