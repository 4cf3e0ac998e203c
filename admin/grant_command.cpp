/*
 * Gives a PostgreSQL role its everyday rights, and reports how a connection is protected. Grant
 * passes through a chain of checks before its one granting call: the engine, the tables, the
 * length of the name, the role itself and the rights it already holds. A name or data source it
 * cannot use gives 2, a role that needs nothing gives 0, and trouble in the database is thrown for
 * the caller to report. ReportServerAccess stands apart and shares only the engine test with it.
 */
#include "grant_command.h"

#include <iostream>
#include <stdexcept>

#include "data/connection_setting.h"
#include "data/data_source.h"
#include "data/schema.h"
#include "data/server_access.h"

namespace velmora::admin {

using namespace velmora::data;

namespace {

bool isPostgresql(const odbc::Connection& connection) {
  return connection.dbmsName() == "PostgreSQL";
}

}  // namespace

int Grant(const std::string& role) {
  if (role.empty()) {
    std::cerr << "角色名不能为空。\n";
    return 2;
  }
  auto connection = ConnectTo(LoadConnectionValues());
  if (!isPostgresql(*connection)) {
    std::cerr << "grant 只用于 PostgreSQL 数据源。\n";
    return 2;
  }
  // The two lists are joined before the test, so one run shows the problems of both sets of
  // tables, and the exception ends the command before anything is granted.
  auto problems = CheckSchema(*connection);
  const auto logProblems = CheckLogTables(*connection);
  problems.insert(problems.end(), logProblems.begin(), logProblems.end());
  if (!problems.empty()) {
    for (const auto& problem : problems) std::cerr << problem << '\n';
    throw std::runtime_error("表还不齐：请先由拥有数据库的角色执行 velmora-admin init");
  }
  // The server would silently take the name's first bytes, which may name another role.
  if (const std::size_t limit = MaxNameBytes(*connection); role.size() > limit) {
    std::cerr << "角色名太长：" << role.size() << " 字节，服务器只认前 " << limit
              << " 字节，那会是另一个名字。没有授予。\n";
    return 2;
  }
  if (!RoleExists(*connection, role))
    throw std::runtime_error("没有名为 " + role +
                             " 的角色：请服务器管理员先创建它（createuser --pwprompt " + role +
                             "）");
  // Counts as success although nothing changes, so a script may run grant for an owner or
  // superuser without special handling.
  if (HoldsEveryRight(*connection, role)) {
    std::cout << "角色 " << role << " 是超级用户或表的所有者，已经有全部权限，没有授予。\n";
    return 0;
  }
  const EverydayGrant grant = GrantEverydayUse(*connection, role);
  // One lacking table fails the whole command. The list of granted rights further down is built
  // from the schema, not from this result, so it is true only because this branch has already
  // thrown.
  if (!grant.lacking.empty()) {
    std::string tables;
    // The separator goes before each name but the first: a and b become "a、b".
    for (const auto& table : grant.lacking) tables += (tables.empty() ? "" : "、") + table;
    throw std::runtime_error("没能授予 " + role + " 对 " + tables +
                             " 的读写权限：grant 须由拥有这些表的角色执行（模式 " + grant.schema +
                             " 的所有者是 " + grant.schemaOwner + "）");
  }
  std::cout << "已授予角色 " << role << "：\n  模式 " << grant.schema << " 的 USAGE\n";
  for (const auto& tables : {Tables(), LogTables()})
    for (const auto& table : tables)
      std::cout << "  " << table.name << " 的 " << EverydayRightsOn(table.name) << '\n';
  std::cout << "没有授予其他权限。\n";
  return 0;
}

void ReportServerAccess(odbc::Connection& connection, const std::filesystem::path& dsn) {
  if (!isPostgresql(connection)) return;
  const ServerView view = ReadServerView(connection);
  const std::string mode = SslModeOf(dsn);
  // Needs both sides: the server knows whether the link is encrypted, but only the client's mode
  // tells whether the certificate was checked. An encrypted link under mode "require" therefore
  // counts as unverified.
  const bool verified = view.encrypted && (mode == "verify-full" || mode == "verify-ca");
  const std::string encryption = verified
                                     ? "连接已加密（" + view.tlsVersion + "），服务器证书已验证"
                                 : view.encrypted ? std::string("连接已加密，但未验证服务器证书")
                                                  : std::string("连接未加密");
  // A server on loopback is reported on stdout even when unencrypted, since that traffic does not
  // leave the machine.
  if (verified || view.loopback)
    std::cout << encryption << '\n';
  else
    std::cerr << "警告：" << encryption << "，而服务器 " << view.serverAddress
              << " 不在本机：请在数据源中写 SSLmode=verify-full 和 pqopt=sslrootcert=CA 证书文件"
                 "（见 README）\n";
  if (view.moreThanReadWrite)
    std::cerr << "警告：当前角色可以建表或是超级用户：日常使用请换成只有读写权限的角色"
                 "（velmora-admin grant）\n";
  else
    std::cout << "当前角色只有读写权限\n";
}

}  // namespace velmora::admin
