#pragma once

#include <string>
#include <string_view>

namespace velmora::data {

// Salted slow hashes of login passwords (libsodium Argon2id, interactive limits;
// about 75 ms each way). Throws DbError when libsodium fails.
std::string HashPassword(std::string_view password);

// True when the stored text is a hash this module writes, as opposed to a
// password that another tool stored in the clear.
bool IsPasswordHash(std::string_view stored);

// Throws DbError when libsodium fails.
bool VerifyPassword(std::string_view hash, std::string_view password);

}  // namespace velmora::data
