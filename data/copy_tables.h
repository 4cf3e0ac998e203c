#pragma once

// Copying the six tables from one data source to another, checked row for row.

#include <functional>
#include <string>
#include <vector>

#include "odbc.h"
#include "schema.h"
#include "statistics.h"

namespace velmora::data {

// One table after a copy: what was read from the source, and what the target
// holds afterwards, read back inside the copy's transaction.
struct CopiedTable {
  std::string table;
  std::size_t sourceRows = 0;
  std::string sourceChecksum;
  std::size_t targetRows = 0;
  std::string targetChecksum;
};

struct CopyReport {
  std::vector<CopiedTable> tables;
  // The target's statistics, refreshed once the copy is committed.
  StatisticsRefresh statistics;
};

// Told now and then how far the copy of a table has come.
using CopyProgress =
    std::function<void(const std::string& table, std::size_t done, std::size_t total)>;

// Copies the six tables from `source` to `target`, value for value (NULL stays
// NULL), in one transaction on the target. Tables missing on the target are
// created; one that holds rows or has other columns makes it refuse before
// anything is written. The copy is committed only when every table's row count
// and checksum read back from the target equal the source's; the target's
// statistics are refreshed after. Throws
// std::runtime_error (a refusal or a mismatch) or DbError; the target is then
// as it was.
CopyReport CopyTables(odbc::Connection& source, odbc::Connection& target,
                      const CopyProgress& progress = {});

// The pieces of CopyTables that a copy by another path (pg_copy_tables.h) shares.
// Checks the source's tables and refuses a target that is not fit (see above); returns
// whether tables are missing on the target, for the copy to create. Throws
// std::runtime_error or DbError.
bool CheckCopyEnds(odbc::Connection& source, odbc::Connection& target);
// Refuses a table whose text read back falls short of the `stored` bytes.
void RequireWholeText(const char* side, const TableDefinition& table, std::size_t stored,
                      std::size_t delivered);
// Refuses a table whose target figures are not the source's.
void RequireSameRows(const CopiedTable& figures);
// The tables a copy writes, by name.
std::vector<std::string> CopiedTableNames();

}  // namespace velmora::data
