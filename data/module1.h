#pragma once

// The one gateway between the forms and the database.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "connection_setting.h"
#include "dialect.h"
#include "record_set.h"
#include "table_rows.h"
#include "text.h"

namespace velmora::data {

// A fresh connection with the configured setting, for work of several statements.
// Throws DbError, whose message never names the password.
std::shared_ptr<odbc::Connection> Connect();

// One user action's connection. While one lives on a thread, Query and QueryAll
// there open their SELECTs on one connection that it holds, opened at the first of
// them, instead of a fresh connection each: a form's action pays for one connect and
// login (on a TLS server a handshake too), not one per statement. A SELECT while that
// connection is inside a transaction, a statement that is no SELECT, and every
// RunSql still get a fresh connection. An inner one while another lives adds
// nothing. A record set keeps its connection after the action, as before.
class ActionConnection {
 public:
  ActionConnection();
  ~ActionConnection();
  ActionConnection(const ActionConnection&) = delete;
  ActionConnection& operator=(const ActionConnection&) = delete;
};

// Opens `statement`, trimmed of blanks, as a query on a fresh connection (see
// ActionConnection), with `params` bound to its placeholders in order; the record
// set holds the connection. Throws DbError, whose message never names the password.
std::unique_ptr<RecordSet> Query(const std::string& statement,
                                 const std::vector<std::string>& params,
                                 Access access = Access::Updatable);

struct QueryStatement {
  std::string statement;
  std::vector<std::string> params;
};

// Opens each statement in turn, trimmed of blanks, as a read-only query, all on one
// fresh connection (see ActionConnection) that the record sets share: a form that reads a few small
// lists besides its result pays for one connection, not one per list. Throws DbError, whose message
// never names the password.
std::vector<std::unique_ptr<RecordSet>> QueryAll(const std::vector<QueryStatement>& statements);

// Runs each SELECT in turn on one connection (see ActionConnection), the statements
// written for its engine, and hands every row of the i-th to `each` with i as it is
// fetched, as views into the driver's buffers valid during the call (std::nullopt for
// NULL): for rows that are counted, not kept. Throws DbError, whose message never
// names the password, and what `each` throws.
void ForEachQueryRow(
    const std::function<std::vector<QueryStatement>(const Dialect&)>& statementsFor,
    const std::function<void(std::size_t, const RowView&)>& each);

// Executes `statement` as given on a fresh connection, with `params` bound, and
// drops any rows it produces. Throws DbError, whose message never names the
// password; a statement that touches no row is no error.
void Execute(const std::string& statement, const std::vector<std::string>& params);

// Runs one statement on a fresh connection. A statement whose first word (split
// at U+0020, upper-cased) occurs in "INSERT,DELETE,UPDATE" — an empty first word
// does — runs untrimmed as a command and gives no record set; any other opens,
// trimmed of blanks, as a query and gives its record set. `params` are bound to
// the placeholders in order. `message` is overwritten with
//   "<first word> query successful", "查询到N 条记录 " or "查询错误: <description>".
// Never throws: every failure ends in the "查询错误: " message and no record set.
// A caller that only reads the rows may ask for a read-only record set.
std::unique_ptr<RecordSet> RunSql(const std::string& statement,
                                  const std::vector<std::string>& params, std::string& message,
                                  Access access = Access::Updatable);

// Runs one statement as RunSql does, but hands a query's rows to `each` as they are
// fetched (views of UTF-8 text into the driver's buffers, valid during the call;
// std::nullopt for NULL) instead of holding them. Returns RunSql's message; the count of a query's
// rows is known only after its last row, and a "查询错误: " message may follow rows already handed
// over. Never throws, except what `each` throws.
std::string RunSqlRows(const std::string& statement, const std::vector<std::string>& params,
                       const std::function<void(const RowView&)>& each);

// Whether a statement with this first word runs as a command: the word,
// upper-cased, occurs in "INSERT,DELETE,UPDATE" (so DEL, ATE, T,D and the empty
// word do).
bool IsCommandWord(std::string_view firstWord);

}  // namespace velmora::data
