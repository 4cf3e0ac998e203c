// A record set's transaction: the journal that puts its rows back, and the
// statements run inside it.

#include "connection_transaction.h"
#include "key_lock.h"
#include "odbc.h"
#include "record_set.h"

namespace velmora::data {

// Journals a row as it stands, so this must run before the row is changed. Rows past the count
// taken at the start are left out, because restore cuts them off: with 10 rows at the start, row 3
// is journalled and row 10 is not.
void RecordSet::remember(std::size_t row) {
  if (transaction_ && row < transaction_->rows)
    transaction_->journal.push_back({row, rows_[row], deleted_[row]});
}

void RecordSet::beginTransaction() {
  requireUpdatable();
  if (transaction_) throw DbError(DbError::Fact::NestedTransaction);
  // Comes before the snapshot: if this throws, transaction_ stays empty and the set does not count
  // as being in a transaction.
  ending_ = std::make_unique<ConnectionTransaction>(*connection_);
  transaction_ = Snapshot{rows_.size(), liveCount_, position_, {}};
}

// The database's transaction ends as every transaction does (a failure that leaves
// it open closes the connection); the rows go back with it unless it committed.
void RecordSet::endTransaction(bool commit) {
  // A second end does nothing, which lets the destructor of Transaction roll back even after a
  // commit.
  if (!transaction_) return;
  // Both members are emptied before the database is asked, so the set has left the transaction
  // even when the commit or rollback throws.
  Snapshot snapshot = std::move(*transaction_);
  transaction_.reset();
  const std::unique_ptr<ConnectionTransaction> ending = std::move(ending_);
  try {
    if (commit)
      ending->Commit();
    else
      ending->Rollback();
  } catch (const DbError&) {
    // A failed commit puts the rows back just as a rollback does.
    restore(snapshot);
    throw;
  }
  if (!commit) restore(snapshot);
}

void RecordSet::restore(const Snapshot& snapshot) noexcept {
  // Newest entry first, so that the oldest values win: a row changed from A to B to C has A and B
  // in the journal, and going backwards writes B, then A.
  for (auto it = snapshot.journal.rbegin(); it != snapshot.journal.rend(); ++it) {
    rows_[it->row] = it->blob;
    deleted_[it->row] = it->deleted;
  }
  // Drops the rows appended since the start; the journal's indexes all lie below this size.
  rows_.resize(snapshot.rows);
  deleted_.resize(snapshot.rows);
  liveCount_ = snapshot.liveCount;
  position_ = snapshot.position;
  discardPending();
}

// Keeps a plain pointer that the destructor uses, so the record set must outlive the transaction.
Transaction::Transaction(RecordSet& records) : records_(&records) { records.beginTransaction(); }

Transaction::Transaction(std::shared_ptr<odbc::Connection> connection, std::string table)
    : connection_(std::move(connection)), table_(std::move(table)) {
  if (!connection_->connected()) throw DbError(DbError::Fact::ConnectionClosed);
  ending_ = std::make_unique<ConnectionTransaction>(*connection_);
}

Transaction::~Transaction() {
  try {
    Rollback();
  } catch (...) {
    // A failed rollback has closed the connection, which ends the transaction.
  }
}

void Transaction::Commit() {
  if (records_) return records_->endTransaction(true);
  // Moving ending_ out first leaves it null, so open() is false even if the commit throws, and the
  // destructor's rollback finds nothing to do.
  if (const std::unique_ptr<ConnectionTransaction> ending = std::move(ending_)) ending->Commit();
}

void Transaction::Rollback() {
  if (records_) return records_->endTransaction(false);
  if (const std::unique_ptr<ConnectionTransaction> ending = std::move(ending_)) ending->Rollback();
}

bool Transaction::open() const {
  return records_ ? records_->transaction_.has_value() : ending_ != nullptr;
}

odbc::Connection& Transaction::connection() const {
  if (!open()) throw DbError(DbError::Fact::TransactionEnded);
  return records_ ? *records_->connection_ : *connection_;
}

const std::string& Transaction::table() const {
  const std::string& table = records_ ? records_->table_ : table_;
  if (table.empty()) throw DbError(DbError::Fact::NotOneTable);
  return table;
}

void Transaction::Execute(const std::string& sql, const std::vector<std::string>& params) {
  odbc::Statement statement(connection());
  statement.execute(sql, {params.begin(), params.end()});
}

void Transaction::LockKey(const std::string& key) {
  // Taken before table(), so an ended transaction is reported ahead of a missing table name.
  odbc::Connection& on = connection();
  data::LockKey(on, table(), key);
}

void Transaction::LockKeys(const std::vector<std::string>& keys) {
  odbc::Connection& on = connection();
  data::LockKeys(on, table(), keys);
}

std::unique_ptr<RecordSet> Transaction::Query(const std::string& sql,
                                              const std::vector<std::string>& params) {
  connection();  // throws once the transaction has ended
  return RecordSet::Open(records_ ? records_->connection_ : connection_, sql, params,
                         Access::ReadOnly);
}

}  // namespace velmora::data
