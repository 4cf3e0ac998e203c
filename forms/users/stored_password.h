#pragma once

#include <QString>
#include <string>

namespace velmora {

// What user_PWD stores for a password entry: the hash of the entry trimmed of
// blanks, never its text. The login trims what is typed as well, so the user gets
// in with or without blanks around the password; an entry of blanks only stores
// the hash of the empty text. Throws DbError.
std::string StoredPassword(const QString& entry);

}  // namespace velmora
