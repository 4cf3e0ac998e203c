// A record set's transaction: the journal that puts its rows back, and the
// statements run inside it.

#include "connection_transaction.h"
#include "key_lock.h"
#include "odbc.h"
#include "record_set.h"

namespace velmora::data {

void RecordSet::remember(std::size_t row) {
  if (transaction_ && row < transaction_->rows)
    transaction_->journal.push_back({row, rows_[row], deleted_[row]});
}

void RecordSet::beginTransaction() {
  requireUpdatable();
  if (transaction_) throw DbError(DbError::Fact::NestedTransaction);
  ending_ = std::make_unique<ConnectionTransaction>(*connection_);
  transaction_ = Snapshot{rows_.size(), liveCount_, position_, {}};
}

// The database's transaction ends as every transaction does (a failure that leaves
// it open closes the connection); the rows go back with it unless it committed.
void RecordSet::endTransaction(bool commit) {
  if (!transaction_) return;
  Snapshot snapshot = std::move(*transaction_);
  transaction_.reset();
  const std::unique_ptr<ConnectionTransaction> ending = std::move(ending_);
  try {
    if (commit)
      ending->Commit();
    else
      ending->Rollback();
  } catch (const DbError&) {
    restore(snapshot);
    throw;
  }
  if (!commit) restore(snapshot);
}

void RecordSet::restore(const Snapshot& snapshot) noexcept {
  for (auto it = snapshot.journal.rbegin(); it != snapshot.journal.rend(); ++it) {
    rows_[it->row] = it->blob;
    deleted_[it->row] = it->deleted;
  }
  rows_.resize(snapshot.rows);
  deleted_.resize(snapshot.rows);
  liveCount_ = snapshot.liveCount;
  position_ = snapshot.position;
  discardPending();
}

Transaction::Transaction(RecordSet& records) : records_(&records) { records.beginTransaction(); }

Transaction::~Transaction() {
  try {
    records_->endTransaction(false);
  } catch (...) {
    // A failed rollback has closed the connection, which ends the transaction.
  }
}

void Transaction::Commit() { records_->endTransaction(true); }

void Transaction::Rollback() { records_->endTransaction(false); }

void Transaction::Execute(const std::string& sql, const std::vector<std::string>& params) {
  if (!records_->transaction_) throw DbError(DbError::Fact::TransactionEnded);
  odbc::Statement statement(*records_->connection_);
  statement.execute(sql, {params.begin(), params.end()});
}

void Transaction::LockKey(const std::string& key) {
  if (!records_->transaction_) throw DbError(DbError::Fact::TransactionEnded);
  if (records_->table_.empty()) throw DbError(DbError::Fact::NotOneTable);
  data::LockKey(*records_->connection_, records_->table_, key);
}

void Transaction::LockKeys(const std::vector<std::string>& keys) {
  if (!records_->transaction_) throw DbError(DbError::Fact::TransactionEnded);
  if (records_->table_.empty()) throw DbError(DbError::Fact::NotOneTable);
  data::LockKeys(*records_->connection_, records_->table_, keys);
}

std::unique_ptr<RecordSet> Transaction::Query(const std::string& sql,
                                              const std::vector<std::string>& params) {
  if (!records_->transaction_) throw DbError(DbError::Fact::TransactionEnded);
  return RecordSet::Open(records_->connection_, sql, params, Access::ReadOnly);
}

}  // namespace velmora::data
