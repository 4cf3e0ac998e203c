#include "data_source.h"

namespace velmora::data {

std::string WithoutSecret(std::string text, const std::string& secret) {
  if (secret.size() < 4) return text;
  // A driver that echoes its connection string shows the encoded form.
  for (const std::string& form : {secret, EncodedPassword(secret)})
    for (std::size_t at; (at = text.find(form)) != std::string::npos;)
      text.replace(at, form.size(), "***");
  return text;
}

std::shared_ptr<odbc::Connection> ConnectTo(const ConnectionValues& values, ConnectionUse use) {
  try {
    return std::make_shared<odbc::Connection>(ConnectionSetting(values, use));
  } catch (const DbError& error) {
    // Drivers may echo parts of the connection string in their errors.
    throw DbError(DbError::Category::Connection, error.sqlState(), error.nativeCode(),
                  WithoutSecret(error.what(), values.pwd));
  }
}

}  // namespace velmora::data
