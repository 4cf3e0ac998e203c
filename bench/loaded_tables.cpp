/*
 * Makes a partial statistics refresh an error that ends the bench's run.
 */
#include "loaded_tables.h"

#include <stdexcept>

#include "data/statistics.h"

namespace velmora::bench {

void AnalyseLoadedTables(data::odbc::Connection& owner, const std::vector<std::string>& tables) {
  const data::StatisticsRefresh refresh = data::RefreshStatistics(owner, tables);
  // Only the first table left over is named, even when there are several.
  if (!refresh.leftToServer.empty())
    throw std::runtime_error("could not analyse " + refresh.leftToServer.front() + ": " +
                             refresh.failure);
}

}  // namespace velmora::bench
