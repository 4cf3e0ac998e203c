#pragma once

// Bulk writes into PostgreSQL by COPY … FROM STDIN on a libpq session (pg_copy.h):
// the import's rows and its one transaction, for the admin tool.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bulk_write_session.h"
#include "pg_copy.h"
#include "row_sink.h"

namespace velmora::data {

// The rows of one table, sent by COPY as they come, a chunk of rows per COPY under a
// savepoint: when the server refuses a chunk, it is rolled back and halved until the
// row refused is found, so that the refusal names it and the transaction stays
// usable. The chunk's rows are kept until its COPY ends.
class PgCopyIn : public RowSink {
 public:
  static constexpr std::size_t kChunkRows = 50000;

  // Throws DbError.
  PgCopyIn(PgCopySession& session, const TableDefinition& table,
           std::size_t chunkRows = kChunkRows);
  ~PgCopyIn() override;
  PgCopyIn(const PgCopyIn&) = delete;
  PgCopyIn& operator=(const PgCopyIn&) = delete;

  void Add(const Row& row, std::size_t number = 0) override;
  void Finish() override;

 private:
  void sendChunk();
  void findRefused(const DbError& chunkError);
  // Rows [first, last) of the chunk by one COPY under the savepoint; the error, if refused.
  std::optional<DbError> attempt(std::size_t first, std::size_t last);
  void beginChunk();

  PgCopySession& session_;
  const Dialect& dialect_;
  std::string copy_;
  std::size_t columns_ = 0;
  std::size_t chunkRows_;
  // The chunk's rows in COPY's text, where each begins, and their numbers.
  std::string text_;
  std::vector<std::size_t> starts_;
  std::vector<std::size_t> numbers_;
  std::size_t sentBytes_ = 0;
  std::size_t added_ = 0;
  bool copying_ = false;
  bool failed_ = false;
};

// The write transaction on `session`, begun and committed the dialect's way (a session
// that ends without the commit rolls back). CommitCopyWrite throws DbError.
void BeginCopyWrite(PgCopySession& session);
void CommitCopyWrite(PgCopySession& session);

// A transaction on a libpq session of its own, made from the data source's values,
// begun now and rolled back unless committed; the key locks the dialect's statements
// (those of every ODBC writer), the change log's rows by the acting user.
class PgBulkWriteSession : public BulkWriteSession {
 public:
  // Throws DbError. `chunkRows`: each PgCopyIn's.
  explicit PgBulkWriteSession(const ConnectionValues& values,
                              std::size_t chunkRows = PgCopyIn::kChunkRows);
  void lockTable(std::string_view table) override;
  void forEachRow(const std::string& select,
                  const std::function<void(const RowView&)>& each) override;
  std::unique_ptr<RowSink> rows(const TableDefinition& table) override;
  void writeChange(const Change& change) override;
  void commit() override;

 private:
  PgCopySession session_;
  std::size_t chunkRows_;
};

}  // namespace velmora::data
