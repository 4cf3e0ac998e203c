#include "stored_password.h"

#include <exception>

#include "data/db_error.h"
#include "data/password_hash.h"
#include "forms/common/text.h"

namespace velmora {

std::string StoredPassword(const QString& entry) {
  try {
    return data::HashPassword(TrimBlanks(entry).toStdString());
  } catch (const data::DbError&) {
    throw;
  } catch (const std::exception& error) {
    throw data::DbError::usage(error.what());
  }
}

}  // namespace velmora
