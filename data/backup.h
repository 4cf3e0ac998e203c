#pragma once

// Backups of the whole database into SQLite files: a consistent copy, checked
// before it counts; the daily copies of the embedded database with their
// rotation; and the restore of the embedded database from such a copy.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "connection_setting.h"

namespace velmora::data {

// The rows of each of the six tables, in the order of Tables().
struct BackupFigures {
  std::vector<std::pair<std::string, std::size_t>> rows;

  std::size_t of(const std::string& table) const;
  std::size_t students() const { return of("student_Info"); }
  std::size_t results() const { return of("result_Info"); }
};

// Told now and then how far a backup has come: rows of a table done and its total
// (a backup of the embedded database is one step, told once with 0 of 0 at its start).
using BackupProgress =
    std::function<void(const std::string& table, std::size_t done, std::size_t total)>;

// Writes a copy of the database that `source` reaches into `target` (a SQLite file,
// mode 600), made at one moment however others write meanwhile: on SQLite with
// VACUUM INTO while a read snapshot on a second connection holds writers back from
// committing, on PostgreSQL through the same checked table copy as velmora-admin
// copy. The copy is written beside `target` and checked (CheckBackup; row counts as
// the source's at that moment) before it replaces `target` in one rename. Throws
// std::runtime_error or DbError; `target` is then as it was and nothing is left.
BackupFigures BackUp(const ConnectionValues& source, const std::filesystem::path& target,
                     const BackupProgress& progress = {});

// Opens the SQLite file `file` and checks that it holds the six tables with their
// columns in order and passes SQLite's integrity check; returns its row counts.
// Throws std::runtime_error saying what is wrong.
BackupFigures CheckBackup(const std::filesystem::path& file);

// The folder of the daily copies: backups/ in the per-user data folder.
std::filesystem::path BackupFolder();

// BackupFolder(), created when missing, open to its owner only.
std::filesystem::path MadeBackupFolder();

// A new file name in BackupFolder() (made, mode 700, when missing) for a backup of
// `kind` taken now: <kind>-<yyyy-mm-dd-hhmmss>.db.
std::filesystem::path NewBackupPath(const std::string& kind);

// The embedded database of the connection setting, std::nullopt on a server.
std::optional<std::filesystem::path> EmbeddedDatabase(const ConnectionValues& values);

// At the first call of the day `today`: when the connection setting names the
// embedded database and BackupFolder() holds no daily-<yyyy-mm-dd>.db of that day
// yet, backs it up there, and once that copy is checked removes older daily copies
// beyond the seven newest and one a week (the newest of each calendar week, Monday
// to Sunday) for the eight weeks before this one. Returns the copy made, or
// std::nullopt when nothing was due. Throws as BackUp does.
std::optional<std::filesystem::path> BackUpDaily(const ConnectionValues& values,
                                                 std::chrono::year_month_day today);

// Removes the daily copies in `folder` that the rotation above no longer keeps;
// other files are left alone.
void RotateDailyBackups(const std::filesystem::path& folder, std::chrono::year_month_day today);

// The date of a daily copy's name (daily-2025-09-01.db); std::nullopt for other names.
std::optional<std::chrono::year_month_day> DailyBackupDate(const std::string& fileName);

struct RestoredDatabase {
  std::filesystem::path database;      // the embedded database, now the backup's copy
  std::filesystem::path previousCopy;  // the backup of what it held before
  BackupFigures figures;               // what it holds now
};

// Replaces the embedded database with the backup `file`: checks it (CheckBackup),
// backs up the current database into BackupFolder(), then puts a copy of `file` in
// its place with one rename. Every connection to the database must be closed first.
// Throws std::runtime_error on a server, on a backup that fails its check and on
// any failure of the copies, leaving the current database as it was.
RestoredDatabase RestoreDatabase(const ConnectionValues& values, const std::filesystem::path& file);

// "yyyy-mm-dd" of a date.
std::string DateText(std::chrono::year_month_day date);

}  // namespace velmora::data
