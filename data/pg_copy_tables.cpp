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

// What the reading thread finds. `rowsFailure` is set before the queue ends (the
// taker sees it once take() is false); the rest only after the thread is joined.
struct ReadOutcome {
  RowChecksum read;
  std::exception_ptr rowsFailure;
  std::string readHex;
  std::size_t storedBytes = 0;
  std::exception_ptr bytesFailure;
};

// Reads the table from the source into `queue`, ends the queue whatever happens,
// then takes the checksum and counts the bytes the source stores while the server
// takes the last rows.
void readTable(odbc::Connection& source, const TableDefinition& table, BlockQueue& queue,
               ReadOutcome& outcome) {
  try {
    odbc::Statement statement(source);
    statement.execute(SelectColumns(table), {});
    Block block;
    ForEachRowView(statement, [&](const RowView& row) {
      AppendCopyRow(block.text, row);
      ++block.rows;
      outcome.read.Add(row);
      if (block.text.size() >= BlockQueue::kBlockBytes) {
        if (!queue.put(std::move(block))) throw ReaderStopped{};
        block = {};
      }
    });
    if (block.rows && !queue.put(std::move(block))) throw ReaderStopped{};
  } catch (const ReaderStopped&) {
    queue.end();
    return;
  } catch (...) {
    outcome.rowsFailure = std::current_exception();
    queue.end();
    return;
  }
  queue.end();
  try {
    outcome.readHex = outcome.read.Hex();
    outcome.storedBytes = StoredTextBytes(source, table);
  } catch (...) {
    outcome.bytesFailure = std::current_exception();
  }
}

// What the target holds once written: the row count and checksum.
struct ReadBack {
  std::size_t rows = 0;
  std::string hex;
};

// The target's rows as the transaction holds them, decoded and hashed on threads of
// their own while the server sends the next.
ReadBack readBack(PgCopySession& session, const TableDefinition& table) {
  constexpr int kHashers = 2;
  BlockQueue queue;
  RowChecksum written[kHashers];
  std::exception_ptr hashFailure[kHashers];
  std::vector<std::thread> hashers;
  for (int which = 0; which < kHashers; ++which)
    hashers.emplace_back([&, which] {
      try {
        CopyRowDecoder decoder;
        Block block;
        while (queue.take(block)) {
          const std::string_view text = block.text;
          for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at) + 1;
            written[which].Add(decoder.row(text.substr(at, end - at)));
            at = end;
          }
        }
      } catch (...) {
        hashFailure[which] = std::current_exception();
        queue.stop();  // what is read from now on is dropped
      }
    });
  std::exception_ptr failure;
  try {
    Block block;
    session.copyOutLines(SelectColumns(table), [&](std::string_view line) {
      block.text.append(line);
      if (block.text.size() >= BlockQueue::kBlockBytes) {
        queue.put(std::move(block));
        block = {};
      }
    });
    if (!block.text.empty()) queue.put(std::move(block));
  } catch (...) {
    failure = std::current_exception();
  }
  queue.end();
  for (std::thread& hasher : hashers) hasher.join();
  for (const std::exception_ptr& hashing : hashFailure)
    if (!failure) failure = hashing;
  if (failure) std::rethrow_exception(failure);
  for (int which = 1; which < kHashers; ++which) written[0].Merge(written[which]);
  return {written[0].Count(), written[0].Hex()};
}

CopiedTable copyTable(odbc::Connection& source, PgCopySession& session,
                      const TableDefinition& table, const CopyProgress& progress) {
  const std::size_t total = progress ? CountRows(source, table.name) : 0;
  std::string copy = std::string("COPY ") + table.name + " (";
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    copy += std::string(i ? ", " : "") + table.columns[i];
  session.beginCopyIn(copy + ") FROM STDIN");

  BlockQueue queue;
  ReadOutcome outcome;
  std::thread reader(readTable, std::ref(source), std::cref(table), std::ref(queue),
                     std::ref(outcome));
  std::exception_ptr failure;
  ReadBack written;
  try {
    Block block;
    std::size_t sent = 0;
    while (queue.take(block)) {
      session.putCopyData(block.text);
      sent += block.rows;
      if (progress) progress(table.name, sent, total);
    }
    if (outcome.rowsFailure) std::rethrow_exception(outcome.rowsFailure);
    session.endCopyIn();
    // Read back while the reader takes the source's checksum and counts its bytes.
    // COPY hands every byte over as stored (a server's text holds no NUL), so the
    // bytes read back are the stored ones.
    written = readBack(session, table);
  } catch (...) {
    failure = std::current_exception();
    queue.stop();
    session.abandonCopyIn();
  }
  reader.join();
  if (failure) std::rethrow_exception(failure);
  if (outcome.bytesFailure) std::rethrow_exception(outcome.bytesFailure);
  const RowChecksum& read = outcome.read;
  if (progress) progress(table.name, read.Count(), total);
  RequireWholeText("源", table, outcome.storedBytes, read.Bytes());
  return {table.name, read.Count(), outcome.readHex, written.rows, written.hex};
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
