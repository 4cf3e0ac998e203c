/*
 * Moves rows in and out of PostgreSQL as COPY text over one libpq connection, which PgCopySession
 * owns from its constructor to its destructor. The data source's keys become libpq parameters
 * first, and the connection is made from them. On the way in, rows become escaped lines through
 * AppendCopyRow, and beginCopyIn, putCopyData and endCopyIn must run in that order. On the way
 * out, copyOutLines hands over raw lines, and copyOut passes them through a CopyRowDecoder.
 * Failures reported by libpq become DbError, and their text is copied before a later libpq call
 * can replace it.
 */
#include "pg_copy.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <vector>

#include "data_source.h"
#include "db_error.h"
#include "fault_injection.h"
#include "text.h"

namespace velmora::data {

namespace {

// The -1 lets a caller test and convert with one function: 'b' gives 11, 'g' gives -1.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// psqlODBC decodes %XX in ConnSettings.
std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // A % without two hex digits after it is copied as it stands, so "50%" stays "50%", while
    // "%3B" becomes 3 * 16 + 11 = 59, a semicolon.
    if (text[at] == '%' && at + 2 < text.size() && hexDigit(text[at + 1]) >= 0 &&
        hexDigit(text[at + 2]) >= 0) {
      out += static_cast<char>(hexDigit(text[at + 1]) * 16 + hexDigit(text[at + 2]));
      at += 2;
    } else {
      out += text[at];
    }
  }
  return out;
}

// libpq's keywords for the data source's keys, in their order (a later one wins,
// as in the driver), then the setting's user and password.
struct Parameters {
  // Parallel lists: keywords[i] belongs to values[i], so entries go in through add() only.
  std::vector<std::string> keywords, values;
  std::string connSettings;

  void add(std::string keyword, std::string value) {
    keywords.push_back(std::move(keyword));
    values.push_back(std::move(value));
  }
};

// User and password are held back until the loop ends, so that a non-empty one in `setting`
// replaces the data source's, and one pair at most is added after the pqopt options.
Parameters parametersOf(const ConnectionValues& setting) {
  Parameters p;
  std::string user, password;
  for (const auto& [key, value] : DataSourceKeys(ResolveFileDsn(setting.fileDsn))) {
    const auto is = [&key](const char* name) { return EqualsIgnoringAsciiCase(key, name); };
    if (is("Servername") || is("Server")) {
      p.add("host", value);
    } else if (is("Port")) {
      p.add("port", value);
    } else if (is("Database")) {
      p.add("dbname", value);
    } else if (is("SSLmode") || is("CA")) {
      p.add("sslmode", value);
    } else if (is("Username") || is("UID")) {
      user = value;
    } else if (is("Password") || is("PWD")) {
      password = value;
    } else if (is("ConnSettings")) {
      p.connSettings = percentDecoded(value);
    } else if (is("pqopt")) {
      // libpq's own "key=value" options, separated by blanks.
      for (std::string_view option : SplitAtBlanks(value))
        if (const std::size_t equals = option.find('='); equals != std::string_view::npos)
          p.add(std::string(option.substr(0, equals)), std::string(option.substr(equals + 1)));
    }
  }
  if (!setting.uid.empty()) user = setting.uid;
  if (!setting.pwd.empty()) password = setting.pwd;
  if (!user.empty()) p.add("user", user);
  // Without one libpq reads ~/.pgpass, as the driver does.
  if (!password.empty()) p.add("password", password);
  // Added last so that it wins over a client_encoding given in pqopt.
  p.add("client_encoding", "UTF8");
  return p;
}

// Builds the error from the result when there is one, otherwise from the connection. Everything is
// copied into strings, so the result may be cleared afterwards; call it before any further libpq
// call on the connection, which could overwrite the message.
DbError errorOf(PGconn* connection, const PGresult* result, const std::string& password) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
  if (message.empty()) message = PQerrorMessage(connection);
  // Without a state from the server, a broken connection is told apart from other failures: 08S01
  // for the first, HY000 for the rest.
  const std::string sqlState =
      state ? state : (PQstatus(connection) == CONNECTION_BAD ? "08S01" : "HY000");
  return {DbError::categoryOf(sqlState, 0), sqlState, 0, WithoutSecret(message, password)};
}

struct ResultFree {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// One row of the text format decoded into `text`, its fields' ends in `ends` (NULL
// as npos).
void decodeRow(std::string_view line, std::string& text, std::vector<std::size_t>& ends) {
  // Only end offsets are recorded here, not views, because `text` may reallocate while it grows.
  // The line "1", tab, "\N", tab, "ab" gives text "1ab" and ends 1, npos, 3.
  text.clear();
  ends.clear();
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::size_t fieldStart = 0;
  bool null = false;
  for (std::size_t at = 0;; ++at) {
    // A raw tab is always a separator, since a tab inside a value arrives escaped. The end of the
    // line closes the last field, so an empty line still gives one empty field.
    if (at == line.size() || line[at] == '\t') {
      ends.push_back(null ? std::string::npos : text.size());
      if (at == line.size()) return;
      fieldStart = at + 1;
      null = false;
      continue;
    }
    const char c = line[at];
    // A backslash that ends the line has nothing to escape and is kept, which also keeps the read
    // of the next character within the line.
    if (c != '\\' || at + 1 == line.size()) {
      text += c;
      continue;
    }
    const char next = line[++at];
    switch (next) {
      case 'N':
        // Marks NULL only when the backslash was the field's first character. A value that really
        // consists of a backslash and N arrives with the backslash doubled, takes the default
        // branch and stays text.
        null = at == fieldStart + 1;
        break;
      case 'b':
        text += '\b';
        break;
      case 'f':
        text += '\f';
        break;
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      case 'v':
        text += '\v';
        break;
      // Up to two hex digits: \x41 gives 4 * 16 + 1 = 65, the letter A.
      case 'x': {
        int value = 0, digits = 0;
        while (digits < 2 && at + 1 < line.size() && hexDigit(line[at + 1]) >= 0)
          value = value * 16 + hexDigit(line[++at]), ++digits;
        text += static_cast<char>(value);
        break;
      }
      default:
        // Up to three octal digits: \101 goes 1, 8, 65, again the letter A. Any other character
        // stands for itself, which is how a doubled backslash becomes one.
        if (next >= '0' && next <= '7') {
          int value = next - '0';
          for (int digits = 1;
               digits < 3 && at + 1 < line.size() && line[at + 1] >= '0' && line[at + 1] <= '7';
               ++digits)
            value = value * 8 + (line[++at] - '0');
          text += static_cast<char>(value);
        } else {
          text += next;
        }
    }
  }
}

// Copies the stretches between special characters in one go, `start` marking the first byte not
// yet written. For "a", tab, "b" it appends "a", then \t, then "b". An empty value leaves an empty
// field, distinct from the \N of NULL.
template <typename Values>
void appendCopyRow(std::string& out, const Values& row) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i) out += '\t';
    if (!row[i]) {
      out += "\\N";
      continue;
    }
    const std::string_view value = *row[i];
    std::size_t start = 0;
    for (std::size_t at = 0; at < value.size(); ++at) {
      const char c = value[at];
      const char* escaped = c == '\\'   ? "\\\\"
                            : c == '\t' ? "\\t"
                            : c == '\n' ? "\\n"
                            : c == '\r' ? "\\r"
                                        : nullptr;
      if (!escaped) continue;
      out.append(value.substr(start, at - start));
      out += escaped;
      start = at + 1;
    }
    out.append(value.substr(start));
  }
  out += '\n';
}

// `sql` with its ? markers numbered as libpq takes them.
std::string numberedMarkers(const std::string& sql) {
  std::string out;
  int number = 0;
  for (const char c : sql)
    if (c == '?')
      out += "$" + std::to_string(++number);
    else
      out += c;
  return out;
}

}  // namespace

void AppendCopyRow(std::string& out, const Row& row) { appendCopyRow(out, row); }
void AppendCopyRow(std::string& out, const RowView& row) { appendCopyRow(out, row); }

bool UsesPgCopy(const ConnectionValues& values) {
  return IsPostgresqlDataSource(ResolveFileDsn(values.fileDsn));
}

PgCopySession::PgCopySession(const ConnectionValues& values) {
  // The driver's checks of the setting and its data source, refusals included.
  ConnectionSetting(values);
  const Parameters p = parametersOf(values);
  fault::Before(fault::Step::Connect, "libpq " + values.fileDsn);
  // These arrays only point into `p`, which must stay alive and unchanged until the connect call
  // returns.
  std::vector<const char*> keywords, texts;
  for (std::size_t i = 0; i < p.keywords.size(); ++i) {
    keywords.push_back(p.keywords[i].c_str());
    texts.push_back(p.values[i].c_str());
  }
  // libpq finds the end of the list by a null keyword.
  keywords.push_back(nullptr);
  texts.push_back(nullptr);
  // The final 0 turns off expansion of dbname, so a database name containing "=" is taken as a
  // name and not as a connection string.
  connection_ = PQconnectdbParams(keywords.data(), texts.data(), 0);
  if (!connection_ || PQstatus(connection_) != CONNECTION_OK) {
    // The message belongs to the connection and must be copied before PQfinish. A failed
    // connection still has to be freed, and here, because the destructor does not run when the
    // constructor throws.
    const std::string message =
        WithoutSecret(connection_ ? PQerrorMessage(connection_) : "out of memory", values.pwd);
    PQfinish(connection_);
    connection_ = nullptr;
    throw DbError(DbError::Category::Connection, "08001", 0, message);
  }
  // The server's notices ("already exists, skipping") are no output of ours; the
  // ODBC driver keeps them to itself too.
  PQsetNoticeProcessor(
      connection_, [](void*, const char*) {}, nullptr);
  if (!p.connSettings.empty()) execute(p.connSettings);
}

// The pointer is null after copyOutLines has closed the session; PQfinish accepts that.
PgCopySession::~PgCopySession() { PQfinish(connection_); }

// PQexec accepts several statements in one string, which ConnSettings may hold. On a session
// already closed it returns no result, and errorOf then reports 08S01.
void PgCopySession::execute(const std::string& sql) {
  fault::Before(fault::Step::Execute, sql);
  const Result result(PQexec(connection_, sql.c_str()));
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw errorOf(connection_, result.get(), {});
}

void PgCopySession::execute(const std::string& sql,
                            const std::vector<std::optional<std::string>>& values) {
  fault::Before(fault::Step::Execute, sql);
  // Pointers into `values`, with a null pointer for SQL NULL. No parameter types are passed, so
  // the server infers them, and all values go as text.
  std::vector<const char*> texts;
  for (const auto& value : values) texts.push_back(value ? value->c_str() : nullptr);
  const Result result(PQexecParams(connection_, numberedMarkers(sql).c_str(),
                                   static_cast<int>(texts.size()), nullptr, texts.data(), nullptr,
                                   nullptr, 0));
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw errorOf(connection_, result.get(), {});
}

// Success leaves the connection in COPY mode until endCopyIn or abandonCopyIn; clearing the result
// does not end it.
void PgCopySession::beginCopyIn(const std::string& copy) {
  fault::Before(fault::Step::Execute, copy);
  const Result started(PQexec(connection_, copy.c_str()));
  if (!started || PQresultStatus(started.get()) != PGRES_COPY_IN)
    throw errorOf(connection_, started.get(), {});
}

void PgCopySession::putCopyData(std::string_view data) {
  // Success means only that libpq took the data. A row the server rejects may not show until
  // endCopyIn.
  if (PQputCopyData(connection_, data.data(), static_cast<int>(data.size())) != 1) {
    // Taken before abandonCopyIn, whose own libpq calls could replace the message.
    const DbError error = errorOf(connection_, nullptr, {});
    abandonCopyIn();
    throw error;
  }
}

void PgCopySession::endCopyIn() {
  if (PQputCopyEnd(connection_, nullptr) != 1) {
    const DbError error = errorOf(connection_, nullptr, {});
    abandonCopyIn();
    throw error;
  }
  // The verdict is kept while the remaining results are read up to the null that ends them, and
  // thrown only then, so that the connection can take its next command even after a rejected COPY.
  const Result finished(PQgetResult(connection_));
  std::optional<DbError> error;
  if (!finished || PQresultStatus(finished.get()) != PGRES_COMMAND_OK)
    error = errorOf(connection_, finished.get(), {});
  while (PGresult* more = PQgetResult(connection_)) PQclear(more);
  if (error) throw *error;
}

void PgCopySession::abandonCopyIn() noexcept {
  // A non-null message makes the server fail the COPY instead of committing its rows. With no COPY
  // under way the call does not return 1, and nothing is read.
  if (PQputCopyEnd(connection_, "abandoned") == 1)
    while (PGresult* more = PQgetResult(connection_)) PQclear(more);
}

std::size_t PgCopySession::copyOut(const std::string& select,
                                   const std::function<void(const RowView&)>& each) {
  // One decoder serves all rows and reuses its buffers, so `each` must copy whatever it wants to
  // keep beyond its call.
  CopyRowDecoder decoder;
  return copyOutLines(select, [&](std::string_view line) { each(decoder.row(line)); });
}

std::size_t PgCopySession::copyOutLines(const std::string& select,
                                        const std::function<void(std::string_view)>& each) {
  fault::Before(fault::Step::Execute, select);
  {
    // `select` is placed inside parentheses, so it must be a single query without a closing
    // semicolon.
    const Result started(PQexec(connection_, ("COPY (" + select + ") TO STDOUT").c_str()));
    if (!started || PQresultStatus(started.get()) != PGRES_COPY_OUT)
      throw errorOf(connection_, started.get(), {});
  }
  std::size_t rows = 0;
  for (;;) {
    char* line = nullptr;
    const int size = PQgetCopyData(connection_, &line, 0);
    // -1 means the COPY is done and -2 that it failed; both leave the loop, and the final result
    // below tells them apart.
    if (size < 0) break;
    // Frees libpq's buffer after each row, also when `each` throws, so the line is valid only
    // during that call.
    const std::unique_ptr<char, decltype(&PQfreemem)> held(line, PQfreemem);
    ++rows;
    try {
      each({line, static_cast<std::size_t>(size)});
    } catch (...) {
      // The rest of the COPY would still be on its way: the session cannot go on.
      PQfinish(connection_);
      // Keeps the destructor from freeing the connection twice and makes later calls fail.
      connection_ = nullptr;
      throw;
    }
  }
  const Result finished(PQgetResult(connection_));
  if (!finished || PQresultStatus(finished.get()) != PGRES_COMMAND_OK)
    throw errorOf(connection_, finished.get(), {});
  while (PGresult* more = PQgetResult(connection_)) PQclear(more);
  return rows;
}

// Views are made only once text_ is complete. A NULL takes no bytes, so `start` stays put: with
// text "1ab" and ends 1, npos, 3, the third field is the two bytes from offset 1, "ab".
const RowView& CopyRowDecoder::row(std::string_view line) {
  decodeRow(line, text_, ends_);
  row_.resize(ends_.size());
  std::size_t start = 0;
  for (std::size_t i = 0; i < ends_.size(); ++i) {
    if (ends_[i] == std::string::npos) {
      row_[i].reset();
      continue;
    }
    row_[i] = std::string_view(text_).substr(start, ends_[i] - start);
    start = ends_[i];
  }
  return row_;
}

}  // namespace velmora::data
