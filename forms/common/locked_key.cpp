/*
 * Takes the key's lock before running the lookup, since an answer read earlier could be outdated
 * by the time the lock is held.
 */
#include "locked_key.h"

#include <QString>

#include "data/key_lock.h"
#include "lookups.h"
#include "text.h"

namespace velmora {

std::string KeyLockText(const std::vector<std::string>& key) {
  std::vector<std::string> trimmed;
  for (const std::string& column : key) trimmed.emplace_back(TrimBlanks(column));
  return data::KeyText(trimmed);
}

bool KeyTakenUnderLock(data::Transaction& transaction, const std::string& lookup,
                       const std::vector<std::string>& key, bool scan) {
  transaction.LockKey(KeyLockText(key));
  const auto holders = transaction.Query(lookup, scan ? std::vector<std::string>{} : key);
  if (!scan) return !holders->Eof();
  // A scan compares the first key text alone; an empty key throws std::out_of_range here.
  return HoldsTrimmed(*holders, 0, TrimBlanks(QString::fromStdString(key.at(0))));
}

}  // namespace velmora
