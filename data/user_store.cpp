/*
 * Stores and checks the passwords of user_Info through one shared table store. Entries are trimmed
 * before hashing and before checking, so both sides must keep trimming alike or stored hashes stop
 * matching. A login first asks for a match and then has a password stored as clear text replaced
 * by its hash.
 */
#include "user_store.h"

#include "password_hash.h"
#include "text.h"

namespace velmora::data {

namespace {

constexpr const char* kName = "user_ID";
constexpr const char* kPassword = "user_PWD";

}  // namespace

const TableStore& UserStore() {
  static const TableStore store(UserInfo(), "select * from user_Info ",
                                "select * from user_Info where user_ID = ?");
  return store;
}

std::string PasswordToStore(std::string_view entry) { return HashPassword(TrimBlanks(entry)); }

bool PasswordMatches(const std::optional<std::string>& stored, std::string_view entry) {
  if (!stored) return false;
  entry = TrimBlanks(entry);
  // The form of the stored text picks the comparison, so hashed and clear passwords can stand side
  // by side in the table.
  if (IsPasswordHash(*stored)) return VerifyPassword(*stored, entry);
  return TrimBlanks(*stored) == entry;
}

WriteOutcome AddUser(RecordSet& users, const std::string& name, std::string_view entry) {
  return UserStore().Add(
      users, {{kName, std::string(TrimBlanks(name))}, {kPassword, PasswordToStore(entry)}});
}

void SetPassword(RecordSet& users, std::string_view entry) {
  UserStore().Change(users, {{kPassword, PasswordToStore(entry)}}, false);
}

// Does not compare the entry with the stored password, so call it only once PasswordMatches has
// accepted that entry for the current user.
bool RehashAfterLogin(RecordSet& users, std::string_view entry) {
  const std::optional<std::string> stored = users.Fields(kPassword).Value();
  if (stored && IsPasswordHash(*stored)) return false;
  SetPassword(users, entry);
  return true;
}

}  // namespace velmora::data
