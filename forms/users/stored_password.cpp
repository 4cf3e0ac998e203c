/*
 * Trims a typed password, then hashes the UTF-8 bytes of what remains.
 */
#include "stored_password.h"

#include "data/password_hash.h"
#include "forms/common/text.h"

namespace velmora {

std::string StoredPassword(const QString& entry) {
  return data::HashPassword(TrimBlanks(entry).toStdString());
}

}  // namespace velmora
