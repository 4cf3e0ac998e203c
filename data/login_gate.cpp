/*
 * Decides from a user's newest login rows in the change log whether the user is refused, and adds
 * a row to that log for a login. Nothing is kept in memory: the rows that one function writes are
 * the state the other reads.
 */
#include "login_gate.h"

#include <ctime>
#include <optional>
#include <vector>

#include "change_log.h"
#include "odbc.h"
#include "table_rows.h"

namespace velmora::data {

namespace {

// The log's local time, yyyy-mm-dd hh:mm:ss; nullopt for a text that is not one.
std::optional<std::time_t> timeOf(const std::string& text) {
  std::tm local{};
  if (!strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &local)) return std::nullopt;
  // Lets mktime find out whether summer time applied; the zeroed field would claim it did not.
  local.tm_isdst = -1;
  const std::time_t time = std::mktime(&local);
  if (time == static_cast<std::time_t>(-1)) return std::nullopt;
  return time;
}

}  // namespace

bool IsLockedOut(odbc::Connection& connection, const std::string& user) {
  odbc::Statement statement(connection);
  statement.execute(
      "select action, changed_At from change_Log where user_ID = ? and action in (?, ?) "
      "order by change_No desc limit " +
          std::to_string(kLockoutFailures),
      {user, std::string(action::kLogin), std::string(action::kLoginFailed)});
  std::vector<std::time_t> failures;
  // Rows come newest first; a success or an unreadable time ends the run, so older failures no
  // longer count.
  bool clean = true;
  ForEachRow(statement, [&](const Row& row) {
    const auto time = timeOf(row[1].value_or(""));
    if (row[0].value_or("") != action::kLoginFailed || !time)
      clean = false;
    else if (clean)
      failures.push_back(*time);
  });
  if (static_cast<int>(failures.size()) < kLockoutFailures) return false;
  const auto span = std::chrono::duration_cast<std::chrono::seconds>(kLockoutSpan).count();
  const std::time_t last = failures.front();
  const std::time_t first = failures.back();
  // With a span of 900 seconds, failures from 10:00:00 to 10:14:59 refuse the user until 10:29:59.
  return last - first < span && std::time(nullptr) - last < span;
}

void RecordLogin(odbc::Connection& connection, const std::string& user, bool succeeded) {
  WriteChange(connection,
              {"user_Info", user, succeeded ? action::kLogin : action::kLoginFailed, {}, {}}, user);
}

}  // namespace velmora::data
