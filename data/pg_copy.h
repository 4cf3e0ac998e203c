#pragma once

// PostgreSQL's own bulk protocol, COPY … TO STDOUT and FROM STDIN, through libpq:
// the bulk reads and writes of the admin tool at the speed of the server's loader
// instead of the ODBC driver's row by row. The session is made from the same data source, user and
// password as the tool's ODBC connections: server, port, database, TLS mode and
// libpq options (pqopt), and the statements of ConnSettings run after it connects.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection_setting.h"
#include "table_rows.h"

struct pg_conn;

namespace velmora::data {

// Whether the bulk paths take COPY for the data source `values` names: a
// PostgreSQL one. Throws DbError when the data source cannot be read.
bool UsesPgCopy(const ConnectionValues& values);

// `row` appended to `out` as one line of COPY's text format: tab between values,
// NULL as \N, and a backslash, tab, line feed and carriage return escaped, so that
// every other byte goes as it is. (A NUL byte the server refuses.)
void AppendCopyRow(std::string& out, const Row& row);
void AppendCopyRow(std::string& out, const RowView& row);

// Decodes lines of COPY's text format into rows; the row returned holds until the next.
class CopyRowDecoder {
 public:
  const RowView& row(std::string_view line);

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
  RowView row_;
};

class PgCopySession {
 public:
  // Connects; throws DbError (Connection) whose message never names the password.
  explicit PgCopySession(const ConnectionValues& values);
  ~PgCopySession();
  PgCopySession(const PgCopySession&) = delete;
  PgCopySession& operator=(const PgCopySession&) = delete;

  // Runs a statement that gives no rows (or whose rows are not wanted). Throws DbError.
  void execute(const std::string& sql);
  // The same with `values` for its ? markers, in their order (std::nullopt: NULL); the
  // statement holds no ? but its markers.
  void execute(const std::string& sql, const std::vector<std::optional<std::string>>& values);

  // Runs COPY (select) TO STDOUT and hands each row to `each` as it arrives,
  // decoded from the text format (NULL as std::nullopt); returns the number of
  // rows. Throws DbError, and whatever `each` throws (the session is then closed).
  std::size_t copyOut(const std::string& select, const std::function<void(const RowView&)>& each);
  // The same, each row as the line of COPY's text format it came in (its line feed
  // included), for a caller that decodes it elsewhere (CopyRowDecoder).
  std::size_t copyOutLines(const std::string& select,
                           const std::function<void(std::string_view)>& each);

  // COPY … FROM STDIN in the text format: `copy` begins it, each putCopyData sends
  // whole rows as AppendCopyRow writes them, endCopyIn ends it with the server's
  // verdict. Each throws DbError; after a failure the COPY is over (and with it the
  // transaction, but for a savepoint before it).
  void beginCopyIn(const std::string& copy);
  void putCopyData(std::string_view data);
  void endCopyIn();
  // Ends a COPY begun and not ended, so that the server rolls it back; never throws.
  void abandonCopyIn() noexcept;

 private:
  pg_conn* connection_ = nullptr;
};

}  // namespace velmora::data
