/*
 * Makes and checks libsodium password hashes. Both directions start the library first; telling a
 * hash from other stored text needs only its prefix.
 */
#include "password_hash.h"

#include <sodium.h>

#include "db_error.h"
#include "fault_injection.h"

namespace velmora::data {

namespace {

void ensureSodium() {
  // sodium_init gives 1 when it already ran, so only a negative result is a failure; the outcome
  // is kept for the process.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw DbError(DbError::Category::Other, "HY000", 0, "libsodium 初始化失败");
}

}  // namespace

std::string HashPassword(std::string_view password) {
  fault::Before(fault::Step::Hash);
  ensureSodium();
  char hash[crypto_pwhash_STRBYTES];
  // An empty view may carry a null pointer, which libsodium must not be given.
  if (crypto_pwhash_str(hash, password.empty() ? "" : password.data(), password.size(),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw DbError(DbError::Category::Other, "HY000", 0, "密码散列失败：内存不足");
  return hash;
}

bool IsPasswordHash(std::string_view stored) {
  return stored.starts_with("$argon2id$") || stored.starts_with("$argon2i$");
}

bool VerifyPassword(std::string_view hash, std::string_view password) {
  fault::Before(fault::Step::Hash);
  ensureSodium();
  // libsodium wants a terminated string, which a view does not promise.
  std::string terminated(hash);
  // A malformed hash gives false, just like a wrong password.
  return crypto_pwhash_str_verify(terminated.c_str(), password.empty() ? "" : password.data(),
                                  password.size()) == 0;
}

}  // namespace velmora::data
