#include "locked_key.h"

#include <QString>

#include "data/key_lock.h"
#include "data/text.h"
#include "lookups.h"

namespace velmora {

bool KeyTakenUnderLock(data::Transaction& transaction, const std::string& lookup,
                       const std::vector<std::string>& key, bool scan) {
  // Trimmed, so that keys the scans take for one meet the same lock.
  std::vector<std::string> trimmed;
  for (const std::string& column : key) trimmed.emplace_back(data::TrimBlanks(column));
  transaction.LockKey(data::KeyText(trimmed));
  const auto holders = transaction.Query(lookup, scan ? std::vector<std::string>{} : key);
  if (!scan) return !holders->Eof();
  return HoldsTrimmed(*holders, 0, QString::fromStdString(trimmed.at(0)));
}

}  // namespace velmora
