#pragma once

// Table statistics after a bulk write. A planner without them takes a freshly
// loaded table for an empty one: on PostgreSQL a class's roster among 100,000
// students then scans every result of the exam, probing the students row by row.

#include <string>
#include <vector>

namespace velmora::data {

namespace odbc {
class Connection;
}

struct StatisticsRefresh {
  // The tables the server would not let this role analyse (PostgreSQL lets only a
  // table's owner or the database's): the server's own maintenance gets to them
  // later, or their owner runs ANALYZE.
  std::vector<std::string> leftToServer;
  // What the database said when an ANALYZE failed; that table and the ones after
  // it are then left to the server too. Empty when none failed.
  std::string failure;
};

// Brings the planner's statistics of `tables` up to date, on a connection outside
// any transaction of its own: ANALYZE of each table on PostgreSQL where the role
// may, a sampled ANALYZE on SQLite. The rows are stored by then, so a failure
// here is reported, never thrown.
StatisticsRefresh RefreshStatistics(odbc::Connection& connection,
                                    const std::vector<std::string>& tables);

}  // namespace velmora::data
