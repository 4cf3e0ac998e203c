#include "module1.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>

#include "change_log.h"
#include "connection_transaction.h"
#include "data_source.h"
#include "odbc.h"
#include "table_rows.h"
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

// A fresh connection with the configured setting; `password` learns the secret
// that no message may carry.
std::shared_ptr<odbc::Connection> connect(std::string& password,
                                          ConnectionUse use = ConnectionUse::Any) {
  ConnectionValues values = LoadConnectionValues();
  password = values.pwd;
  return ConnectTo(values, use);
}

// A SELECT only reads, so its connection may stream the rows (see ConnectionUse);
// anything else a query may be (WITH … INSERT, a PRAGMA) runs on a plain one.
ConnectionUse useFor(std::string_view statement) {
  constexpr std::string_view kSelect = "select";
  statement = TrimBlanks(statement);
  const bool select = statement.size() > kSelect.size() &&
                      EqualsIgnoringAsciiCase(statement.substr(0, kSelect.size()), kSelect) &&
                      !(std::isalnum(static_cast<unsigned char>(statement[kSelect.size()])) ||
                        statement[kSelect.size()] == '_');
  return select ? ConnectionUse::Reading : ConnectionUse::Any;
}

// The connection of the user action under way on this thread, if any.
struct Action {
  int depth = 0;
  std::shared_ptr<odbc::Connection> connection;
  std::string password;
};

thread_local Action currentAction;

bool usable(const std::shared_ptr<odbc::Connection>& connection) {
  if (!connection || !connection->connected()) return false;
  try {
    return connection->autoCommit();
  } catch (const DbError&) {
    return false;  // a broken connection: the next statement gets a fresh one
  }
}

// The action's connection for a statement of `use`, opened at its first; a fresh one
// outside an action, for a statement that is no SELECT, and while the action's
// connection is inside a transaction, whose reads and writes it would join.
std::shared_ptr<odbc::Connection> connectionFor(std::string& password, ConnectionUse use) {
  if (currentAction.depth == 0 || use != ConnectionUse::Reading) return connect(password, use);
  if (usable(currentAction.connection)) {
    password = currentAction.password;
    return currentAction.connection;
  }
  auto connection = connect(password, use);
  if (!currentAction.connection || !currentAction.connection->connected()) {
    // A connection in a transaction stays the action's; a closed one is replaced.
    currentAction.connection = connection;
    currentAction.password = password;
  }
  return connection;
}

// A command's first word is INSERT, UPDATE, DELETE or a part of their list.
const char* commandAction(std::string_view firstWord) {
  const std::string word = upperCased(firstWord);
  if (word.starts_with("INS")) return action::kAdd;
  if (word.starts_with("DEL")) return action::kDelete;
  return action::kEdit;
}

DbError scrubbed(const DbError& error, const std::string& password) {
  return error.withMessage(WithoutSecret(error.what(), password));
}

std::unique_ptr<RecordSet> openQuery(const std::shared_ptr<odbc::Connection>& connection,
                                     const std::string& statement,
                                     const std::vector<std::string>& params,
                                     Access access = Access::Updatable) {
  return RecordSet::Open(connection, std::string(TrimBlanks(statement)), params, access);
}

void executeCommand(odbc::Connection& connection, const std::string& statement,
                    const std::vector<std::string>& params) {
  odbc::Statement command(connection);
  std::vector<std::optional<std::string>> bound(params.begin(), params.end());
  command.execute(statement, bound);
}

}  // namespace

ActionConnection::ActionConnection() { ++currentAction.depth; }

ActionConnection::~ActionConnection() {
  if (--currentAction.depth == 0) {
    currentAction.connection.reset();
    currentAction.password.clear();
  }
}

std::shared_ptr<odbc::Connection> Connect() {
  std::string password;
  try {
    return connect(password);
  } catch (const DbError& error) {
    throw scrubbed(error, password);
  }
}

std::unique_ptr<RecordSet> Query(const std::string& statement,
                                 const std::vector<std::string>& params, Access access) {
  std::string password;
  try {
    return openQuery(connectionFor(password, useFor(statement)), statement, params, access);
  } catch (const DbError& error) {
    throw scrubbed(error, password);
  }
}

std::vector<std::unique_ptr<RecordSet>> QueryAll(const std::vector<QueryStatement>& statements) {
  std::string password;
  try {
    std::vector<std::unique_ptr<RecordSet>> results;
    if (statements.empty()) return results;
    const auto connection = connectionFor(password, useFor(statements.front().statement));
    for (const QueryStatement& query : statements)
      results.push_back(openQuery(connection, query.statement, query.params, Access::ReadOnly));
    return results;
  } catch (const DbError& error) {
    throw scrubbed(error, password);
  }
}

void ForEachQueryRow(
    const std::function<std::vector<QueryStatement>(const Dialect&)>& statementsFor,
    const std::function<void(std::size_t, const RowView&)>& each) {
  std::string password;
  try {
    const auto connection = connectionFor(password, ConnectionUse::Reading);
    const std::vector<QueryStatement> statements = statementsFor(connection->dialect());
    for (std::size_t i = 0; i < statements.size(); ++i) {
      odbc::Statement query(*connection);
      query.execute(std::string(TrimBlanks(statements[i].statement)),
                    Row(statements[i].params.begin(), statements[i].params.end()));
      ForEachRowView(query, [&](const RowView& row) { each(i, row); });
    }
  } catch (const DbError& error) {
    throw scrubbed(error, password);
  }
}

void Execute(const std::string& statement, const std::vector<std::string>& params) {
  std::string password;
  try {
    executeCommand(*connect(password), statement, params);
  } catch (const DbError& error) {
    throw scrubbed(error, password);
  }
}

namespace {

// What RunSql and RunSqlRows share: a connection for the statement's use; a command
// run as one; else `query` given the connection, to read the rows and count them.
// Gives the message RunSql words; what fails throws, the password read into
// `password` for the caller to scrub.
template <class Query>
std::string runStatement(const std::string& statement, const std::vector<std::string>& params,
                         std::string& password, Query query) {
  std::vector<std::string_view> words = SplitAtBlanks(statement);
  auto connection = connect(password, useFor(statement));
  // An empty statement fails only once the connection is open.
  if (words.empty()) throw DbError::usage("语句为空");
  std::string firstWord(words.front());
  if (IsCommandWord(firstWord)) {
    // The statement stands in the log, its values not: one may be a password's hash.
    ConnectionTransaction transaction(*connection);
    executeCommand(*connection, statement, params);
    WriteChange(*connection, {{}, {}, commandAction(firstWord), {}, LoggedText(statement)});
    transaction.Commit();
    return firstWord + " query successful";
  }
  return "查询到" + std::to_string(query(connection)) + " 条记录 ";
}

}  // namespace

std::unique_ptr<RecordSet> RunSql(const std::string& statement,
                                  const std::vector<std::string>& params, std::string& message,
                                  Access access) {
  std::unique_ptr<RecordSet> result;
  std::string password;
  try {
    message = runStatement(statement, params, password, [&](auto& connection) {
      result = openQuery(connection, statement, params, access);
      return result->RecordCount();
    });
  } catch (const std::exception& error) {
    message = "查询错误: " + WithoutSecret(error.what(), password);
  }
  return result;
}

std::string RunSqlRows(const std::string& statement, const std::vector<std::string>& params,
                       const std::function<void(const RowView&)>& each) {
  std::string password;
  try {
    return runStatement(statement, params, password, [&](auto& connection) -> std::size_t {
      const std::string sql(TrimBlanks(statement));
      const Row values(params.begin(), params.end());
      // A SELECT read where the driver cuts off long values inside a block of rows
      // (SQLite) is read in one snapshot, so that it can be read again alike.
      std::optional<ConnectionTransaction> snapshot;
      std::function<std::unique_ptr<odbc::Statement>()> readAgain;
      if (IsSelect(sql) && !connection->readsLongValuesInBlocks()) {
        snapshot.emplace(*connection, ConnectionTransaction::Mode::ReadSnapshot);
        readAgain = [&] {
          auto again = std::make_unique<odbc::Statement>(*connection);
          again->execute(sql, values);
          return again;
        };
      }
      odbc::Statement query(*connection);
      query.execute(sql, values);
      // A statement taken for a query that gives no result (CREATE TABLE …) has no rows.
      if (query.columnCount() == 0) return 0;
      const std::size_t rows = ForEachRowView(query, each, readAgain);
      if (snapshot) snapshot->Commit();
      return rows;
    });
  } catch (const DbError& error) {
    return "查询错误: " + WithoutSecret(error.what(), password);
  }
}

bool IsCommandWord(std::string_view firstWord) {
  return kCommandWords.find(upperCased(firstWord)) != std::string_view::npos;
}

}  // namespace velmora::data
