/*
 * Streams rows into PostgreSQL by COPY and narrows a refusal down to one row. The first row of a
 * chunk opens a savepoint and a COPY, later ones go out in pieces, and a full chunk or Finish ends
 * the COPY. If the server refuses it, the chunk is rolled back and its kept text is sent again in
 * halves. The session class begins the transaction in its constructor, and its locks, reads, sinks
 * and change rows share that one connection until commit.
 */
#include "pg_copy_in.h"

#include <algorithm>

#include "dialect.h"
#include "fault_injection.h"
#include "key_lock.h"
#include "roles.h"

namespace velmora::data {

namespace {

const Dialect& postgresql() { return DialectOf("PostgreSQL"); }

// Data is handed to libpq in pieces of about this size while a chunk grows.
constexpr std::size_t kSendBytes = 64 * 1024;

}  // namespace

// A chunk size of zero is raised to one: Add compares the row count for equality after storing a
// row, so zero would never match and the text would grow until Finish.
PgCopyIn::PgCopyIn(PgCopySession& session, const TableDefinition& table, std::size_t chunkRows)
    : session_(session), dialect_(postgresql()), chunkRows_(std::max<std::size_t>(chunkRows, 1)) {
  copy_ = std::string("COPY ") + table.name + " (";
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    copy_ += std::string(i ? ", " : "") + table.columns[i];
  copy_ += ") FROM STDIN";
  columns_ = table.columns.size();
}

// A chunk left unsent (the import refused a row and writes no more) is taken back,
// so that the transaction goes on for the reads of the next table.
PgCopyIn::~PgCopyIn() {
  if (!copying_) return;
  // The COPY is ended first, because a connection in the middle of one does not run ordinary
  // statements such as the rollback.
  session_.abandonCopyIn();
  try {
    session_.execute(dialect_.rollbackToSavepoint);
  } catch (const DbError&) {
    // The session's next statement fails alike and reports it.
  }
}

void PgCopyIn::beginChunk() {
  session_.execute(dialect_.savepoint);
  session_.beginCopyIn(copy_);
  copying_ = true;
}

void PgCopyIn::Add(const Row& row, std::size_t number) {
  if (failed_) throw DbError::usage("the bulk insert failed before");
  if (row.size() != columns_) throw DbError::usage("the row does not have one value per column");
  if (number == 0) number = added_ + 1;
  ++added_;
  // Stays true if anything below throws, so that later calls to Add and Finish are refused.
  failed_ = true;
  if (!copying_) beginChunk();
  starts_.push_back(text_.size());
  numbers_.push_back(number);
  AppendCopyRow(text_, row);
  if (text_.size() - sentBytes_ >= kSendBytes) {
    session_.putCopyData(std::string_view(text_).substr(sentBytes_));
    // Only the offset moves: the sent text is kept, since a refused chunk is replayed from it.
    sentBytes_ = text_.size();
  }
  if (starts_.size() == chunkRows_) sendChunk();
  failed_ = false;
}

void PgCopyIn::Finish() {
  if (failed_) throw DbError::usage("the bulk insert failed before");
  failed_ = true;
  if (copying_) sendChunk();
  failed_ = false;
}

void PgCopyIn::sendChunk() {
  try {
    session_.putCopyData(std::string_view(text_).substr(sentBytes_));
    copying_ = false;
    session_.endCopyIn();
  } catch (const DbError& error) {
    copying_ = false;
    session_.execute(dialect_.rollbackToSavepoint);
    // This call ends by throwing, so the release and the clearing below are reached by an accepted
    // chunk alone.
    findRefused(error);
  }
  session_.execute(dialect_.releaseSavepoint);
  text_.clear();
  starts_.clear();
  numbers_.clear();
  sentBytes_ = 0;
}

std::optional<DbError> PgCopyIn::attempt(std::size_t first, std::size_t last) {
  // Nested in the chunk's savepoint, which was rolled back to but not released, so a refusal here
  // undoes these rows alone.
  session_.execute(dialect_.savepoint);
  const std::size_t end = last < starts_.size() ? starts_[last] : text_.size();
  std::optional<DbError> refused;
  try {
    session_.beginCopyIn(copy_);
    session_.putCopyData(std::string_view(text_).substr(starts_[first], end - starts_[first]));
    session_.endCopyIn();
  } catch (const DbError& error) {
    refused = error;
    session_.execute(dialect_.rollbackToSavepoint);
  }
  session_.execute(dialect_.releaseSavepoint);
  return refused;
}

// Halves the refused chunk until one row is left: the rows before it stay written.
void PgCopyIn::findRefused(const DbError& chunkError) {
  std::size_t first = 0, last = starts_.size();
  // With 8 rows and index 5 refused: [0,4) passes, [4,6) fails, [4,5) passes, and the loop ends
  // with first at 5. Passed rows stay written, so a row that clashes with an earlier one is still
  // refused.
  while (last - first > 1) {
    const std::size_t middle = first + (last - first) / 2;
    if (attempt(first, middle))
      last = middle;
    else
      first = middle;
  }
  if (auto refused = attempt(first, first + 1)) throw BulkRowRefused(*refused, numbers_[first]);
  // Refused together and each on its own let through: no one row to name.
  throw chunkError;
}

void BeginCopyWrite(PgCopySession& session) { session.execute(postgresql().copyWrite.first); }

void CommitCopyWrite(PgCopySession& session) {
  fault::Before(fault::Step::Commit);
  session.execute(postgresql().copyWrite.end);
}

PgBulkWriteSession::PgBulkWriteSession(const ConnectionValues& values, std::size_t chunkRows)
    : session_(values), chunkRows_(chunkRows) {
  BeginCopyWrite(session_);
}

void PgBulkWriteSession::lockTable(std::string_view table) {
  const LockCall lock = TableLockCall(postgresql(), table);
  session_.execute(lock.sql, lock.values);
}

void PgBulkWriteSession::forEachRow(const std::string& select,
                                    const std::function<void(const RowView&)>& each) {
  session_.copyOut(select, each);
}

std::unique_ptr<RowSink> PgBulkWriteSession::rows(const TableDefinition& table) {
  // The sink holds a reference to session_, so it must be destroyed before this object.
  return std::make_unique<PgCopyIn>(session_, table, chunkRows_);
}

void PgBulkWriteSession::writeChange(const Change& change) {
  const std::vector<std::string> values = ChangeValues(change, ActingUser().user);
  session_.execute(kInsertChange, {values.begin(), values.end()});
}

void PgBulkWriteSession::commit() { CommitCopyWrite(session_); }

}  // namespace velmora::data
