/*
 * Turns the outcome of a statistics refresh into one note, worded differently for a failed refresh
 * and for tables the role does not own.
 */
#include "statistics_note.h"

#include <string>

#include "data/text.h"

namespace velmora::admin {

void PrintStatisticsNote(std::ostream& out, const data::StatisticsRefresh& refresh) {
  if (refresh.leftToServer.empty()) return;
  std::string tables;
  // Two names a and b join as a、b, with no mark before the first.
  for (const std::string& table : refresh.leftToServer)
    tables += (tables.empty() ? "" : "、") + table;
  if (!refresh.failure.empty())
    out << "注意：未能更新 " << tables << " 的统计信息（" << data::OnOneLine(refresh.failure)
        << "）；在更新之前查询可能较慢，可稍后用 velmora-admin sql \"ANALYZE\" 更新。\n";
  else
    out << "注意：当前角色不是 " << tables
        << " 的所有者，不能更新它们的统计信息；服务器的自动维护"
           "稍后会更新，在那之前查询可能较慢。也可请表的所有者运行 ANALYZE。\n";
}

}  // namespace velmora::admin
