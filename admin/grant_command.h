#pragma once

#include <filesystem>
#include <string>

#include "data/odbc.h"

namespace velmora::admin {

// velmora-admin grant ROLE: gives an existing role the rights of everyday use on
// the configured PostgreSQL data source's tables, run by the role that owns them.
int Grant(const std::string& role);

// The two lines check adds on PostgreSQL: the connection's encryption as the
// server sees it, and the reach of its role. A server off loopback reached without
// a verified certificate, or a role with more than reading and writing, is a
// warning on stderr instead.
void ReportServerAccess(data::odbc::Connection& connection, const std::filesystem::path& dsn);

}  // namespace velmora::admin
