/*
 * Imports a folder of files and turns the resulting report into messages and an exit code.
 * ImportTables checks and writes in a single call, so all the output comes after the outcome is
 * settled. Notes and refusals go to stderr, the counts of each file to stdout.
 */
#include "import_command.h"

#include <iostream>

#include "arguments.h"
#include "data/connection_setting.h"
#include "data/data_source.h"
#include "data/pg_copy_in.h"
#include "import/import_tables.h"
#include "statistics_note.h"

namespace velmora::admin {

using namespace velmora::data;
using namespace velmora::import;

int Import(const std::vector<std::string>& args) {
  Arguments arguments;
  if (!ParseArguments(args, {"import", {}, {"--dry-run"}, 1}, arguments)) return 2;
  const bool dryRun = arguments.has("--dry-run");
  const ConnectionValues values = LoadConnectionValues();
  auto connection = ConnectTo(values);
  // On PostgreSQL the rows go by COPY, in a transaction of a libpq session.
  OpenBulkSession copying;
  // Only a recipe for a session: nothing is opened here. It holds values by reference, so values
  // must outlive the ImportTables call.
  if (UsesPgCopy(values))
    copying = [&values] { return std::make_unique<PgBulkWriteSession>(values); };
  const ImportReport report = ImportTables(*connection, arguments.positional[0], dryRun, copying);

  for (const auto& note : report.ignored) std::cerr << note << '\n';
  // A line of 0 is left out, and the message then names the file alone.
  for (const auto& row : report.refused)
    std::cerr << row.file << (row.line ? " 第 " + std::to_string(row.line) + " 行" : "") << "："
              << row.message << '\n';
  std::size_t accepted = 0;
  for (const auto& file : report.files) {
    std::cout << file.file << "：" << file.rows << " 行，可导入 " << file.accepted << " 行，拒绝 "
              << file.rows - file.accepted << " 行\n";
    accepted += file.accepted;
  }
  // A dry run with refusals also returns 1, so a script can use it as a test before the real
  // import.
  if (!report.refused.empty()) {
    std::cerr << "有 " << report.refused.size() << " 处被拒绝，未写入任何数据"
              << (dryRun ? "。\n" : "；请改正后再导入。\n");
    return 1;
  }
  std::cout << (dryRun ? "试运行：可导入 " : "已导入 ") << accepted
            << (dryRun ? " 行，未写入任何数据。\n" : " 行。\n");
  PrintStatisticsNote(std::cout, report.statistics);
  return 0;
}

}  // namespace velmora::admin
