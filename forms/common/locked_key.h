#pragma once

// The look at a new key that counts: inside the transaction that then stores it,
// under the key's lock (data/key_lock.h), so that two writers of one key (two
// staff, a form and an import) cannot both find it free. The forms' first look,
// in the order of their checks, only decides which message comes first.

#include <string>
#include <vector>

#include "data/record_set.h"

namespace velmora {

// The text a key of several columns is locked by: trimmed, so that keys the scans
// take for one meet the same lock. Every writer of the table's keys locks by it.
std::string KeyLockText(const std::vector<std::string>& key);

// Takes the lock of `key` in the transaction's table and runs `lookup` again
// inside the transaction: true when a stored record holds the key. With `scan`
// the lookup reads every row, and one whose column 0, trimmed, is the key holds
// it; otherwise the key's texts are bound to its markers and any row holds it.
// Throws DbError.
bool KeyTakenUnderLock(data::Transaction& transaction, const std::string& lookup,
                       const std::vector<std::string>& key, bool scan);

}  // namespace velmora
