#pragma once

// The import's checks and writes, shared by velmora-admin import and the form.

#include <filesystem>
#include <string>
#include <vector>

#include "data/odbc.h"
#include "data/statistics.h"

namespace velmora::import {

// A row that the import refuses, or a fault of a whole file (its header, its
// encoding), with the line it is on.
struct RefusedRow {
  std::string file;
  std::size_t line = 0;
  std::string message;
  bool operator==(const RefusedRow&) const = default;
};

struct ImportedFile {
  std::string table;
  std::string file;
  std::size_t rows = 0;      // records below the header, empty lines not counted
  std::size_t accepted = 0;  // rows that pass every check
};

struct ImportReport {
  std::vector<ImportedFile> files;
  std::vector<RefusedRow> refused;
  // Files of tables that the import leaves alone, with the reason.
  std::vector<std::string> ignored;
  // Whether the rows were stored: never on a dry run or after a refusal.
  bool written = false;
  // The statistics of the tables written, refreshed once the rows are stored.
  data::StatisticsRefresh statistics;
};

// Reads "<table>.csv" or "<table>.xlsx" (any letter case; a workbook's first sheet) from `folder`
// for each table that an add form fills (students, classes, courses, results) and checks every row
// with that form's rules (data/record_rules.h), against the stored rows and the rows before it in
// the file. Unless `dryRun`, and only when no row is refused, stores all rows in one transaction,
// each file as it is read. A row the database refuses is reported like the others, its message
// naming its line. Throws std::runtime_error when the folder holds none of the files, DbError when
// the database fails otherwise; nothing is then stored.
ImportReport ImportTables(data::odbc::Connection& connection, const std::filesystem::path& folder,
                          bool dryRun);

}  // namespace velmora::import
