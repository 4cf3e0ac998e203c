#include "record_set.h"

#include <algorithm>
#include <cstring>

#include "odbc.h"

namespace velmora::data {

namespace {

constexpr std::uint32_t kNullBit = 0x80000000u;
constexpr std::size_t kChunkSize = 256 * 1024;

std::string quoted(const std::string& identifier) {
  std::string out = "\"";
  for (char c : identifier) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

DbError noCurrentRow() { return DbError::usage("没有当前记录"); }

}  // namespace

// ---- Field ----

const std::string& Field::Name() const { return records_->columns_[position_].name; }

std::optional<std::string> Field::Value() const {
  const auto view = View();
  if (!view) return std::nullopt;
  return std::string(*view);
}

std::optional<std::string_view> Field::View() const {
  if (records_->pending_ != RecordSet::Pending::None) {
    const auto& pending = records_->pendingValues_[position_];
    if (!pending) return std::nullopt;
    return std::string_view(*pending);
  }
  return records_->cell(records_->currentRow(), position_);
}

void Field::SetValue(std::optional<std::string> value) {
  records_->setValue(position_, std::move(value));
}

// ---- RecordSet: opening and reading ----

RecordSet::RecordSet(std::shared_ptr<odbc::Connection> connection)
    : connection_(std::move(connection)) {}

RecordSet::~RecordSet() = default;

std::unique_ptr<RecordSet> RecordSet::Open(std::shared_ptr<odbc::Connection> connection,
                                           const std::string& sql,
                                           const std::vector<std::string>& params) {
  std::unique_ptr<RecordSet> records(new RecordSet(connection));
  odbc::Statement statement(*connection);
  std::vector<std::optional<std::string>> values(params.begin(), params.end());
  statement.execute(sql, values);

  SQLSMALLINT columnCount = statement.columnCount();
  for (SQLUSMALLINT i = 1; i <= columnCount; ++i) {
    Column column;
    column.name = statement.columnText(i, SQL_DESC_NAME);
    column.baseName = statement.columnText(i, SQL_DESC_BASE_COLUMN_NAME);
    if (column.baseName.empty()) column.baseName = column.name;
    std::string table = statement.columnText(i, SQL_DESC_BASE_TABLE_NAME);
    // Writable only when every column comes from one table.
    if (i == 1)
      records->table_ = table;
    else if (!sameName(table, records->table_))
      records->table_.clear();
    records->columns_.push_back(std::move(column));
  }

  if (columnCount > 0) {
    // One row's texts end to end, and where each ends (top bit: NULL).
    std::vector<char> text(1024);
    std::vector<std::uint32_t> marks(static_cast<std::size_t>(columnCount));
    while (statement.fetch()) {
      std::size_t used = 0;
      for (SQLUSMALLINT i = 1; i <= columnCount; ++i) {
        bool present = statement.appendText(i, text, used);
        marks[i - 1] = static_cast<std::uint32_t>(used) | (present ? 0 : kNullBit);
      }
      records->rows_.push_back(records->storeBlob(marks, {text.data(), used}));
    }
  }
  statement.closeCursor();
  records->deleted_.assign(records->rows_.size(), false);
  records->liveCount_ = records->rows_.size();
  records->position_ = 0;
  return records;
}

const char* RecordSet::storeRow(const std::vector<std::optional<std::string>>& values) {
  std::string text;
  std::vector<std::uint32_t> marks;
  marks.reserve(values.size());
  for (const auto& value : values) {
    if (value) text += *value;
    marks.push_back(static_cast<std::uint32_t>(text.size()) | (value ? 0 : kNullBit));
  }
  return storeBlob(marks, text);
}

const char* RecordSet::storeBlob(const std::vector<std::uint32_t>& marks, std::string_view text) {
  std::size_t header = marks.size() * sizeof(std::uint32_t);
  std::size_t size = (header + text.size() + 3) & ~std::size_t{3};  // keeps headers aligned
  if (chunks_.empty() || chunkUsed_ + size > chunkSize_) {
    chunkSize_ = std::max(kChunkSize, size);
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunkSize_));
    chunkUsed_ = 0;
    arenaBytes_ += chunkSize_;
  }
  char* blob = chunks_.back().get() + chunkUsed_;
  chunkUsed_ += size;
  if (header > 0) std::memcpy(blob, marks.data(), header);
  if (!text.empty()) std::memcpy(blob + header, text.data(), text.size());
  return blob;
}

std::optional<std::string_view> RecordSet::cell(std::size_t row, std::size_t column) const {
  const char* blob = rows_[row];
  auto endOf = [blob](std::size_t i) {
    std::uint32_t mark;
    std::memcpy(&mark, blob + i * sizeof mark, sizeof mark);
    return mark;
  };
  std::uint32_t mark = endOf(column);
  if (mark & kNullBit) return std::nullopt;
  std::uint32_t begin = column == 0 ? 0 : endOf(column - 1) & ~kNullBit;
  return std::string_view(blob + columns_.size() * sizeof(std::uint32_t) + begin, mark - begin);
}

std::vector<std::optional<std::string>> RecordSet::rowValues(std::size_t row) const {
  std::vector<std::optional<std::string>> values;
  values.reserve(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) values.emplace_back(cell(row, i));
  return values;
}

std::size_t RecordSet::MemoryFootprint() const {
  return arenaBytes_ + rows_.capacity() * sizeof(const char*) + deleted_.capacity() / 8;
}

// ---- Position ----

bool RecordSet::Eof() const {
  return liveCount_ == 0 || position_ >= static_cast<long>(rows_.size());
}

bool RecordSet::Bof() const { return liveCount_ == 0 || position_ < 0; }

void RecordSet::MoveFirst() {
  discardPending();
  position_ = 0;
  while (position_ < static_cast<long>(rows_.size()) && deleted_[position_]) ++position_;
}

void RecordSet::MoveLast() {
  discardPending();
  position_ = static_cast<long>(rows_.size()) - 1;
  while (position_ >= 0 && deleted_[position_]) --position_;
}

void RecordSet::MoveNext() {
  discardPending();
  if (position_ >= static_cast<long>(rows_.size())) return;
  do ++position_;
  while (position_ < static_cast<long>(rows_.size()) && deleted_[position_]);
}

void RecordSet::MovePrevious() {
  discardPending();
  if (position_ < 0) return;
  do --position_;
  while (position_ >= 0 && deleted_[position_]);
}

std::size_t RecordSet::currentRow() const {
  if (!IsOpen() || position_ < 0 || position_ >= static_cast<long>(rows_.size()))
    throw noCurrentRow();
  if (deleted_[position_]) throw DbError::usage("当前记录已被删除");
  return static_cast<std::size_t>(position_);
}

RecordBookmark RecordSet::Bookmark() const { return {currentRow()}; }

void RecordSet::SetBookmark(RecordBookmark bookmark) {
  if (bookmark.row >= rows_.size()) throw DbError::usage("书签不属于此记录集");
  if (deleted_[bookmark.row]) throw DbError::usage("书签所指的记录已被删除");
  discardPending();
  position_ = static_cast<long>(bookmark.row);
}

// ---- Fields ----

std::size_t RecordSet::requireOpenColumn(std::size_t position) const {
  if (!IsOpen()) throw DbError::usage("记录集已关闭");
  if (position >= columns_.size())
    throw DbError::usage("没有第 " + std::to_string(position) + " 列");
  return position;
}

Field RecordSet::Fields(std::size_t position) { return {*this, requireOpenColumn(position)}; }

Field RecordSet::Fields(std::string_view name) {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (sameName(columns_[i].name, name)) return {*this, requireOpenColumn(i)};
  throw DbError::usage("没有名为 " + std::string(name) + " 的列");
}

void RecordSet::setValue(std::size_t position, std::optional<std::string> value) {
  if (pending_ == Pending::None) {
    pendingValues_ = rowValues(currentRow());
    pending_ = Pending::Edit;
  }
  pendingValues_[position] = std::move(value);
}

void RecordSet::discardPending() {
  pending_ = Pending::None;
  pendingValues_.clear();
}

// ---- Writes ----

std::string RecordSet::rowIdentity() const {
  // Identical rows are possible (a plan may list one course twice), so a write
  // names one physical row of those that match.
  const std::string& dbms = connection_->dbmsName();
  if (dbms == "SQLite") return "rowid";
  if (dbms == "PostgreSQL") return "ctid";
  throw DbError::usage("不支持在 " + dbms + " 上修改记录");
}

std::string RecordSet::matchCondition(const std::vector<std::optional<std::string>>& original,
                                      std::vector<std::optional<std::string>>& params) const {
  std::string where;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) where += " AND ";
    where += quoted(columns_[i].baseName);
    if (original[i]) {
      where += " = ?";
      params.push_back(original[i]);
    } else {
      where += " IS NULL";
    }
  }
  return where;
}

void RecordSet::writeOne(const std::string& sql,
                         const std::vector<std::optional<std::string>>& params) {
  odbc::Statement statement(*connection_);
  if (!statement.execute(sql, params) || statement.rowCount() != 1)
    throw DbError(DbError::Category::Conflict, "01001", 0,
                  "该记录已被其他用户修改或删除，操作未执行。");
}

void RecordSet::AddNew() {
  if (!IsOpen()) throw DbError::usage("记录集已关闭");
  pending_ = Pending::Add;
  pendingValues_.assign(columns_.size(), std::nullopt);
}

void RecordSet::Update() {
  if (pending_ == Pending::None) return;
  // Stored or refused, nothing stays pending: the rows hold what the database has.
  struct Discard {
    RecordSet* records;
    ~Discard() { records->discardPending(); }
  } discard{this};
  if (table_.empty()) throw DbError::usage("此记录集不能修改：它不只来自一个表");
  std::vector<std::optional<std::string>> params = pendingValues_;
  if (pending_ == Pending::Add) {
    std::string names, marks;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      names += (i ? ", " : "") + quoted(columns_[i].baseName);
      marks += i ? ", ?" : "?";
    }
    writeOne("INSERT INTO " + quoted(table_) + " (" + names + ") VALUES (" + marks + ")", params);
    const char* blob = storeRow(pendingValues_);
    rows_.push_back(blob);
    deleted_.push_back(false);
    ++liveCount_;
    position_ = static_cast<long>(rows_.size()) - 1;
  } else {
    std::size_t row = currentRow();
    auto original = rowValues(row);
    std::string assignments;
    for (std::size_t i = 0; i < columns_.size(); ++i)
      assignments += (i ? ", " : "") + quoted(columns_[i].baseName) + " = ?";
    std::string id = rowIdentity();
    std::string inner = matchCondition(original, params);
    std::string outer = matchCondition(original, params);
    writeOne("UPDATE " + quoted(table_) + " SET " + assignments + " WHERE " + id + " = (SELECT " +
                 id + " FROM " + quoted(table_) + " WHERE " + inner + " LIMIT 1) AND " + outer,
             params);
    remember(row);
    rows_[row] = storeRow(pendingValues_);
  }
}

void RecordSet::Delete() {
  // The current row is not the row begun by AddNew; deleting it then would be a surprise.
  if (pending_ == Pending::Add) throw DbError::usage("新记录尚未保存，不能删除");
  discardPending();
  std::size_t row = currentRow();
  if (table_.empty()) throw DbError::usage("此记录集不能修改：它不只来自一个表");
  auto original = rowValues(row);
  std::vector<std::optional<std::string>> params;
  std::string id = rowIdentity();
  std::string inner = matchCondition(original, params);
  std::string outer = matchCondition(original, params);
  writeOne("DELETE FROM " + quoted(table_) + " WHERE " + id + " = (SELECT " + id + " FROM " +
               quoted(table_) + " WHERE " + inner + " LIMIT 1) AND " + outer,
           params);
  remember(row);
  deleted_[row] = true;
  --liveCount_;
}

void RecordSet::Close() {
  discardPending();
  try {
    endTransaction(false);
  } catch (const DbError&) {
    // the server rolls back what the closing connection left open
  }
  rows_.clear();
  deleted_.clear();
  chunks_.clear();
  arenaBytes_ = 0;
  liveCount_ = 0;
  connection_.reset();
}

// ---- Transactions ----

void RecordSet::remember(std::size_t row) {
  if (transaction_ && row < transaction_->rows)
    transaction_->journal.push_back({row, rows_[row], deleted_[row]});
}

void RecordSet::beginTransaction() {
  if (!IsOpen()) throw DbError::usage("记录集已关闭");
  if (transaction_) throw DbError::usage("事务不能嵌套");
  connection_->setAutoCommit(false);
  transaction_ = Snapshot{rows_.size(), liveCount_, position_, {}};
}

void RecordSet::endTransaction(bool commit) {
  if (!transaction_) return;
  Snapshot snapshot = std::move(*transaction_);
  transaction_.reset();
  try {
    connection_->endTransaction(commit);
  } catch (...) {
    restore(snapshot);
    try {
      connection_->setAutoCommit(true);
    } catch (const DbError&) {
      // the first error is the one worth reporting
    }
    throw;
  }
  if (!commit) restore(snapshot);
  connection_->setAutoCommit(true);
}

void RecordSet::restore(const Snapshot& snapshot) {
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
    // A failed rollback leaves nothing to do: the server drops the transaction
    // with the connection.
  }
}

void Transaction::Commit() { records_->endTransaction(true); }

void Transaction::Rollback() { records_->endTransaction(false); }

}  // namespace velmora::data

// ---- Statements inside a transaction ----

namespace velmora::data {

void Transaction::Execute(const std::string& sql, const std::vector<std::string>& params) {
  if (!records_->transaction_) throw DbError::usage("事务已结束");
  odbc::Statement statement(*records_->connection_);
  statement.execute(sql, {params.begin(), params.end()});
}

void Transaction::LockKey(const std::string& key) {
  if (!records_->transaction_) throw DbError::usage("事务已结束");
  const std::string& table = records_->table_;
  if (table.empty()) throw DbError::usage("此记录集不能加锁：它不只来自一个表");
  const std::string& dbms = records_->connection_->dbmsName();
  odbc::Statement statement(*records_->connection_);
  if (dbms == "PostgreSQL") {
    // Released by the server when the transaction ends, however it ends.
    statement.execute("SELECT pg_advisory_xact_lock(hashtext(?), hashtext(?))", {table, key});
  } else if (dbms == "SQLite") {
    // A write that touches no row still takes the write lock for the transaction.
    statement.execute("DELETE FROM " + quoted(table) + " WHERE 0 = 1", {});
  } else {
    throw DbError::usage("不支持在 " + dbms + " 上加锁");
  }
}

}  // namespace velmora::data
