#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::admin {

// Each command prints its result and returns the exit code; failures throw
// std::exception. Every problem goes to stderr on one line of its own: driver
// texts with line breaks are folded.
// What the tool writes is logged as "velmora-admin:<the operating system's user>",
// an administrator.
void ActAsTheTool();

int Init();
int Sql(const std::string& statement, const std::vector<std::string>& values);
int Check();
// check's line on the way the bulk commands move rows: by COPY through libpq on a
// PostgreSQL data source (`copyProtocol`), else through ODBC.
std::string BulkPaths(bool copyProtocol);
int Sample(std::size_t students);

}  // namespace velmora::admin
