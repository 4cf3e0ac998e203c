#include "module1.h"

#include <algorithm>

#include "odbc.h"
#include "text.h"

namespace velmora::data {

namespace {

constexpr std::string_view kCommandWords = "INSERT,DELETE,UPDATE";

std::string upperCased(std::string_view word) {
  std::string out(word);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return out;
}

// Drivers may echo parts of the connection string in their errors; the password
// never reaches a message. A password of a few letters is left alone: masking each
// of its letters would garble the text and tell them.
std::string withoutSecret(std::string text, const std::string& secret) {
  if (secret.size() < 4) return text;
  for (std::size_t at; (at = text.find(secret)) != std::string::npos;)
    text.replace(at, secret.size(), "***");
  return text;
}

}  // namespace

std::unique_ptr<RecordSet> RunSql(const std::string& statement,
                                  const std::vector<std::string>& params, std::string& message) {
  std::unique_ptr<RecordSet> result;
  std::string password;
  try {
    std::vector<std::string_view> words = SplitAtBlanks(statement);
    ConnectionValues values = LoadConnectionValues();
    password = values.pwd;
    auto connection = std::make_shared<odbc::Connection>(ConnectionSetting(values));
    if (words.empty()) throw DbError::usage("语句为空");
    std::string firstWord(words.front());
    if (IsCommandWord(firstWord)) {
      odbc::Statement command(*connection);
      std::vector<std::optional<std::string>> bound(params.begin(), params.end());
      command.execute(statement, bound);
      message = firstWord + " query successful";
    } else {
      result = RecordSet::Open(connection, std::string(TrimBlanks(statement)), params);
      message = "查询到" + std::to_string(result->RecordCount()) + " 条记录 ";
    }
  } catch (const std::exception& error) {
    message = "查询错误: " + withoutSecret(error.what(), password);
  }
  return result;
}

bool IsCommandWord(std::string_view firstWord) {
  return kCommandWords.find(upperCased(firstWord)) != std::string_view::npos;
}

bool IsFilled(const std::string& text) { return !TrimBlanks(text).empty(); }

}  // namespace velmora::data
