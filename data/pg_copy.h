#pragma once

// PostgreSQL's own bulk protocol, COPY … TO STDOUT, through libpq: the bulk reads
// of the admin tool at the speed of the server's loader instead of the ODBC
// driver's row by row. The session is made from the same data source, user and
// password as the tool's ODBC connections: server, port, database, TLS mode and
// libpq options (pqopt), and the statements of ConnSettings run after it connects.

#include <functional>
#include <memory>
#include <string>

#include "connection_setting.h"
#include "table_rows.h"

struct pg_conn;

namespace velmora::data {

// Whether the bulk paths take COPY for the data source `values` names: a
// PostgreSQL one. Throws DbError when the data source cannot be read.
bool UsesPgCopy(const ConnectionValues& values);

class PgCopySession {
 public:
  // Connects; throws DbError (Connection) whose message never names the password.
  explicit PgCopySession(const ConnectionValues& values);
  ~PgCopySession();
  PgCopySession(const PgCopySession&) = delete;
  PgCopySession& operator=(const PgCopySession&) = delete;

  // Runs a statement that gives no rows. Throws DbError.
  void execute(const std::string& sql);

  // Runs COPY (select) TO STDOUT and hands each row to `each` as it arrives,
  // decoded from the text format (NULL as std::nullopt); returns the number of
  // rows. Throws DbError, and whatever `each` throws (the session is then closed).
  std::size_t copyOut(const std::string& select, const std::function<void(const RowView&)>& each);

 private:
  pg_conn* connection_ = nullptr;
};

}  // namespace velmora::data
