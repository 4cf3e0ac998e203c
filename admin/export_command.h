#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "data/connection_setting.h"

namespace velmora::admin {

struct ExportedTable {
  std::string table;
  std::filesystem::path file;
  std::size_t rows = 0;
};

// Writes every table of the data source `values` names to `folder` as
// "<table>.csv": the column names, then the rows as the engine delivers them (see
// CsvLine), all read from one snapshot; on PostgreSQL through COPY (data/pg_copy.h). The
// whole set is written into a new folder beside `folder`, readable by its owner
// alone since it may hold personal data and password hashes, and swapped into
// its place only once complete: `folder` holds the old set or the new one, never
// a mix. A `folder` that holds anything but the export's own files is refused.
// Throws DbError or std::runtime_error; the new set is then removed. Sets left
// beside `folder` by an export that was killed are removed first.
std::vector<ExportedTable> ExportTables(const data::ConnectionValues& values,
                                        const std::filesystem::path& folder);

// velmora-admin export DIR
int Export(const std::vector<std::string>& args);

}  // namespace velmora::admin
