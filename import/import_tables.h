#pragma once

// The import's checks and writes, shared by velmora-admin import and the form.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/bulk_write_session.h"
#include "data/connection_setting.h"
#include "data/odbc.h"
#include "data/schema.h"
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
  // Whether the rows were stored: never on a dry run, after a refusal or when cancelled.
  bool written = false;
  bool cancelled = false;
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
// The rows, the key locks, the reads under them and the change log's rows go through
// the session `open` begins (empty: a transaction on `connection`), the schema check and
// the statistics refresh through `connection`.
using OpenBulkSession = std::function<std::unique_ptr<data::BulkWriteSession>()>;
ImportReport ImportTables(data::odbc::Connection& connection, const std::filesystem::path& folder,
                          bool dryRun, const OpenBulkSession& open = {});

// One file's import into one table, as the form runs it.
// For each field of the file (column of the sheet), the table column it goes to, or
// std::nullopt for a field left out.
using ColumnMap = std::vector<std::optional<std::size_t>>;

struct FileImport {
  std::string table;  // student_Info, class_Info, course_Info or result_Info
  std::filesystem::path file;
  std::size_t sheet = 0;  // of a workbook
  ColumnMap columns;
};

// Told the rows read so far, every few hundred rows; returning false cancels.
using ImportProgress = std::function<bool(std::size_t rows)>;

// The first row of a file or sheet. Throws std::runtime_error.
std::vector<std::string> FileHeadings(const std::filesystem::path& file, std::size_t sheet);

// Each heading's column by its title or name; a column named twice goes to the first.
ColumnMap MatchHeadings(const data::TableDefinition& table,
                        const std::vector<std::string>& headings);

// Up to `count` rows below the first, by table column, as they would be stored: values
// trimmed and dates rewritten as the table's add form does. Throws std::runtime_error.
std::vector<std::vector<std::string>> PreviewRows(const FileImport& import, std::size_t count);

// Checks every row of the file as ImportTables does (the first row holds the headings;
// `import.columns` says where each field goes; a required column no field goes to is
// refused) on a connection of its own; unless `dryRun`, when nothing is refused and it
// was not cancelled, stores every row in one transaction under the table's key lock.
// Throws std::runtime_error (an unreadable file) or DbError; nothing is then stored.
ImportReport ImportFile(const data::ConnectionValues& values, const FileImport& import, bool dryRun,
                        const ImportProgress& progress = {});

}  // namespace velmora::import
