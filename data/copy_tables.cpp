#include "copy_tables.h"

#include <stdexcept>

#include "bulk_insert.h"
#include "connection_transaction.h"
#include "db_error.h"
#include "row_checksum.h"
#include "schema.h"
#include "server_access.h"
#include "table_rows.h"

namespace velmora::data {

namespace {

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : separator) + part;
  return out;
}

// A table the target lacks (it is created) or holds (it must be empty and
// shaped as required); refuses with one line naming every obstacle. On a server,
// a role of everyday use cannot create the missing tables: the message names the
// role that can.
// Returns the tables the target lacks.
std::vector<std::string> requireEmptyTarget(odbc::Connection& target) {
  std::vector<std::string> present;
  std::vector<std::string> absent;
  std::vector<std::string> obstacles;
  for (const auto& table : Tables()) {
    std::size_t rows = 0;
    try {
      rows = CountRows(target, table.name);
    } catch (const DbError&) {
      absent.push_back(table.name);  // created in the copy's transaction
      continue;
    }
    present.push_back(table.name);
    if (rows > 0)
      obstacles.push_back(std::string(table.name) + " 已有 " + std::to_string(rows) + " 行");
  }
  for (const auto& problem : CheckSchema(target))
    for (const auto& name : present)
      if (problem.starts_with(name + ":")) obstacles.push_back(problem);
  if (!obstacles.empty())
    throw std::runtime_error("目标中的表须为空或不存在（" + joined(obstacles, "；") +
                             "），未做任何改动");
  if (!absent.empty() && !MayCreateTables(target)) {
    const std::string role = ReadServerView(target).value_or(ServerView{}).role;
    throw std::runtime_error("目标缺少 " + joined(absent, "、") + "，角色 " + role +
                             " 不能建表：请以拥有目标模式的角色 " + CurrentSchemaOwner(target) +
                             " 执行这次复制（--to-user），再执行 velmora-admin grant " + role +
                             "；未做任何改动");
  }
  return absent;
}

CopiedTable copyTable(odbc::Connection& source, odbc::Connection& target,
                      const TableDefinition& table, const CopyProgress& progress) {
  const std::size_t total = progress ? CountRows(source, table.name) : 0;
  RowChecksum read;
  BulkInsert insert(target, table);
  ForEachRow(source, SelectColumns(table), [&](const Row& row) {
    insert.Add(row);
    read.Add(row);
    if (progress && read.Count() % 4096 == 0) progress(table.name, read.Count(), total);
  });
  insert.Finish();
  if (progress) progress(table.name, read.Count(), total);

  RowChecksum written;
  ForEachRow(target, SelectColumns(table), [&](const Row& row) { written.Add(row); });
  RequireWholeText("源", table, StoredTextBytes(source, table), read.Bytes());
  RequireWholeText("目标", table, StoredTextBytes(target, table), written.Bytes());
  return {table.name, read.Count(), read.Hex(), written.Count(), written.Hex()};
}

}  // namespace

bool CheckCopyEnds(odbc::Connection& source, odbc::Connection& target) {
  if (auto problems = CheckSchema(source); !problems.empty())
    throw std::runtime_error("源数据库的表不对：" + joined(problems, "；"));
  return !requireEmptyTarget(target).empty();
}

void RequireWholeText(const char* side, const TableDefinition& table, std::size_t stored,
                      std::size_t delivered) {
  // What a read delivers may fall short of what is stored (a text cut at a NUL
  // byte); the copy is only as good as what was read.
  if (stored != delivered)
    throw std::runtime_error(std::string(side) + "的 " + table.name + " 存有 " +
                             std::to_string(stored) + " 字节文本，读出的只有 " +
                             std::to_string(delivered) +
                             " 字节（值中有空字符 NUL？）；目标未做任何改动");
}

void RequireSameRows(const CopiedTable& figures) {
  if (figures.sourceRows != figures.targetRows || figures.sourceChecksum != figures.targetChecksum)
    throw std::runtime_error(
        "核对不符：" + figures.table + " 源有 " + std::to_string(figures.sourceRows) +
        " 行，目标有 " + std::to_string(figures.targetRows) + " 行，校验和 " +
        figures.sourceChecksum + " 与 " + figures.targetChecksum + "；目标未做任何改动");
}

std::vector<std::string> CopiedTableNames() {
  std::vector<std::string> tables;
  for (const auto& table : Tables()) tables.emplace_back(table.name);
  return tables;
}

CopyReport CopyTables(odbc::Connection& source, odbc::Connection& target,
                      const CopyProgress& progress) {
  const bool tablesMissing = CheckCopyEnds(source, target);

  CopyReport report;
  std::vector<CopiedTable>& copied = report.tables;
  // Every table as it stood at one moment: no result without its student.
  ConnectionTransaction snapshot(source, ConnectionTransaction::Mode::ReadSnapshot);
  ConnectionTransaction transaction(target);
  // Only then: a server asks for the right to create even where the tables exist.
  if (tablesMissing) CreateSchema(target);
  for (const auto& table : Tables()) {
    copied.push_back(copyTable(source, target, table, progress));
    RequireSameRows(copied.back());
  }
  transaction.Commit();
  report.statistics = RefreshStatistics(target, CopiedTableNames());
  return report;
}

}  // namespace velmora::data
