#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "data/odbc.h"

namespace velmora::admin {

struct ExportedTable {
  std::string table;
  std::filesystem::path file;
  std::size_t rows = 0;
};

// Writes every table to `folder` (created when missing) as "<table>.csv": the
// column names, then the rows as the engine delivers them (see CsvLine). Each
// file is written under a temporary name and renamed over the old one only once
// complete, readable by its owner alone since it may hold personal data and
// password hashes. Throws DbError or std::runtime_error; a file not yet renamed
// is then removed.
std::vector<ExportedTable> ExportTables(data::odbc::Connection& connection,
                                        const std::filesystem::path& folder);

// velmora-admin export DIR
int Export(const std::vector<std::string>& args);

}  // namespace velmora::admin
