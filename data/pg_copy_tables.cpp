#include "pg_copy_tables.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "connection_transaction.h"
#include "dialect.h"
#include "pg_copy.h"
#include "pg_copy_in.h"
#include "row_checksum.h"
#include "table_rows.h"

namespace velmora::data {

namespace {

// Rows in COPY's text, handed from the reading thread to the sending one.
struct Block {
  std::string text;
  std::size_t rows = 0;
};

// A few blocks between the threads: enough to keep both busy, little memory.
class BlockQueue {
 public:
  static constexpr std::size_t kBlockBytes = 256 * 1024;

  // False once the taker has stopped: the reader stops too.
  bool put(Block block) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return blocks_.size() < kDepth || stopped_; });
    if (stopped_) return false;
    blocks_.push_back(std::move(block));
    changed_.notify_all();
    return true;
  }
  // False at the end, once every block has been taken.
  bool take(Block& block) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !blocks_.empty() || ended_; });
    if (blocks_.empty()) return false;
    block = std::move(blocks_.front());
    blocks_.pop_front();
    changed_.notify_all();
    return true;
  }
  void end() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  static constexpr std::size_t kDepth = 8;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> blocks_;
  bool ended_ = false;
  bool stopped_ = false;
};

struct ReaderStopped {};

// Reads the table from the source into `queue`, adding each row to `read`; ends the
// queue whatever happens, and keeps what it threw in `failure`.
void readTable(odbc::Connection& source, const TableDefinition& table, RowChecksum& read,
               BlockQueue& queue, std::exception_ptr& failure) {
  try {
    odbc::Statement statement(source);
    statement.execute(SelectColumns(table), {});
    Block block;
    ForEachRowView(statement, [&](const RowView& row) {
      AppendCopyRow(block.text, row);
      ++block.rows;
      read.Add(row);
      if (block.text.size() >= BlockQueue::kBlockBytes) {
        if (!queue.put(std::move(block))) throw ReaderStopped{};
        block = {};
      }
    });
    if (block.rows) queue.put(std::move(block));
  } catch (const ReaderStopped&) {
  } catch (...) {
    failure = std::current_exception();
  }
  queue.end();
}

CopiedTable copyTable(odbc::Connection& source, PgCopySession& session,
                      const TableDefinition& table, const CopyProgress& progress) {
  const std::size_t total = progress ? CountRows(source, table.name) : 0;
  std::string copy = std::string("COPY ") + table.name + " (";
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    copy += std::string(i ? ", " : "") + table.columns[i];
  session.beginCopyIn(copy + ") FROM STDIN");

  RowChecksum read;
  BlockQueue queue;
  std::exception_ptr readFailure;
  std::thread reader(readTable, std::ref(source), std::cref(table), std::ref(read), std::ref(queue),
                     std::ref(readFailure));
  std::exception_ptr sendFailure;
  try {
    Block block;
    std::size_t sent = 0;
    while (queue.take(block)) {
      session.putCopyData(block.text);
      sent += block.rows;
      if (progress) progress(table.name, sent, total);
    }
  } catch (...) {
    sendFailure = std::current_exception();
    queue.stop();
  }
  reader.join();
  if (readFailure || sendFailure) {
    session.abandonCopyIn();
    std::rethrow_exception(readFailure ? readFailure : sendFailure);
  }
  session.endCopyIn();
  if (progress) progress(table.name, read.Count(), total);

  RowChecksum written;
  session.copyOut(SelectColumns(table), [&](const RowView& row) { written.Add(row); });
  std::size_t stored = 0;
  session.copyOut(StoredTextBytesSelect(DialectOf("PostgreSQL"), table), [&](const RowView& row) {
    stored = row[0] ? std::stoull(std::string(*row[0])) : 0;
  });
  RequireWholeText("源", table, StoredTextBytes(source, table), read.Bytes());
  RequireWholeText("目标", table, stored, written.Bytes());
  return {table.name, read.Count(), read.Hex(), written.Count(), written.Hex()};
}

}  // namespace

CopyReport CopyTablesIntoServer(odbc::Connection& source, odbc::Connection& target,
                                const ConnectionValues& targetValues,
                                const CopyProgress& progress) {
  const bool tablesMissing = CheckCopyEnds(source, target);
  CopyReport report;
  // Every table as it stood at one moment: no result without its student.
  ConnectionTransaction snapshot(source, ConnectionTransaction::Mode::ReadSnapshot);
  PgCopySession session(targetValues);
  BeginCopyWrite(session);
  if (tablesMissing)
    for (const std::string& sql : SchemaStatements(DialectOf("PostgreSQL"))) session.execute(sql);
  for (const auto& table : Tables()) {
    report.tables.push_back(copyTable(source, session, table, progress));
    RequireSameRows(report.tables.back());
  }
  CommitCopyWrite(session);
  report.statistics = RefreshStatistics(target, CopiedTableNames());
  return report;
}

}  // namespace velmora::data
