#pragma once

// The store of user_Info, and the one rule for its passwords: what is typed is
// trimmed of blanks and stored as its hash, never as text; a password that another
// tool stored in the clear still lets its user in (compared trimmed) and is stored
// as a hash from that login on. The login, the user forms and the admin tool all
// go through here.

#include <optional>
#include <string>
#include <string_view>

#include "table_store.h"

namespace velmora::data {

const TableStore& UserStore();

// What user_PWD stores for a password entry: the hash of the entry trimmed of
// blanks; an entry of blanks only stores the hash of the empty text. Throws DbError.
std::string PasswordToStore(std::string_view entry);

// Whether `entry`, trimmed, is the password `stored` holds: NULL matches nothing, a
// hash is verified, a password stored in the clear is compared trimmed and exactly.
// Throws DbError when a hash cannot be verified.
bool PasswordMatches(const std::optional<std::string>& stored, std::string_view entry);

// Adds the user `name` with the password `entry`, unless the name (compared
// trimmed) is taken. `users` reads every user (UserStore().AllRows()). Throws
// DbError.
WriteOutcome AddUser(RecordSet& users, const std::string& name, std::string_view entry);

// Stores `entry` as the password of the current user of `users`. Throws DbError.
void SetPassword(RecordSet& users, std::string_view entry);

// After a login with `entry`: a password stored in the clear on the current user
// of `users` is stored as the hash of `entry` instead. False when it was already a
// hash (nothing written). Throws DbError.
bool RehashAfterLogin(RecordSet& users, std::string_view entry);

}  // namespace velmora::data
