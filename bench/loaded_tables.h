#pragma once

// What a bench does after it loads its tables: what the owner's bulk tools do, so
// every figure sees the statistics those leave, never the server's background
// maintenance (which the bench's server has off).

#include <string>
#include <vector>

#include "data/odbc.h"

namespace velmora::bench {

// Refreshes the statistics of `tables` through `owner`, a connection as their
// owner; throws std::runtime_error when one was left unanalysed.
void AnalyseLoadedTables(data::odbc::Connection& owner, const std::vector<std::string>& tables);

}  // namespace velmora::bench
