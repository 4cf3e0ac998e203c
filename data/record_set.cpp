#include "record_set.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "connection_transaction.h"
#include "odbc.h"
#include "row_identity.h"
#include "text.h"

namespace velmora::data {

namespace {

constexpr std::size_t kChunkSize = 256 * 1024;
// Rows read per fetch, and the widest value read in place; a longer one is read
// on its own.
constexpr std::size_t kRowsPerBlock = 512;
constexpr std::size_t kBoundWidth = 256;

DbError conflict() { return DbError(DbError::Fact::RowChanged); }

}  // namespace

// ---- Field ----

const std::string& Field::Name() const { return records_->columns_[position_].name; }

std::optional<std::string> Field::Value() const {
  const auto view = View();
  if (!view) return std::nullopt;
  return std::string(*view);
}

// The pending buffer covers the whole row: during an edit the columns not set still read as
// stored, and after AddNew they read as NULL. It is looked at first because a new row can be
// filled without any current row.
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

// Defined here because unique_ptr needs the complete ConnectionTransaction to destroy it, and the
// header only declares that type.
RecordSet::~RecordSet() = default;

std::unique_ptr<RecordSet> RecordSet::Open(std::shared_ptr<odbc::Connection> connection,
                                           const std::string& sql,
                                           const std::vector<std::string>& params, Access access) {
  std::unique_ptr<RecordSet> records(new RecordSet(connection));
  records->params_.assign(params.begin(), params.end());
  records->readOnly_ = access == Access::ReadOnly;
  const Values& values = records->params_;
  const RowIdentity& engineIdentity = connection->dialect().rowIdentity;
  const RowIdentity* identity =
      records->readOnly_ || !engineIdentity.column ? nullptr : &engineIdentity;

  // A statement the identity does not fit (a join, an aggregate, a UNION) fails with
  // it and is read as it stands, read-only. The caller's connection is in autocommit,
  // so the failed attempt leaves nothing behind. A lost connection, a lock or a
  // failed connect says nothing about the fit: it is the caller's error, else a busy
  // moment would open a browser that cannot write.
  std::unique_ptr<odbc::Statement> statement;
  if (std::string identified = identity ? WithIdentityColumn(sql, identity->column) : "";
      !identified.empty()) {
    try {
      statement = std::make_unique<odbc::Statement>(*connection);
      statement->execute(identified, values);
      records->identity_ = identity;
      records->sql_ = std::move(identified);
    } catch (const DbError& error) {
      using Category = DbError::Category;
      if (error.category() == Category::Connection ||
          error.category() == Category::ConnectionLost || error.category() == Category::Transaction)
        throw;
      statement.reset();
    }
  }
  if (!statement) {
    statement = std::make_unique<odbc::Statement>(*connection);
    statement->execute(sql, values);
    records->sql_ = sql;
  }
  records->readColumns(*statement);
  // A SELECT's rows come in whole blocks even where the driver cuts off a value
  // longer than its buffer inside one (SQLite): on such a value the result is read
  // again from its start, a row at a time. Read again, a SELECT reads the same rows,
  // as of a moment of its own (autocommit) or within the caller's transaction; any
  // other statement may have written, and is read a row at a time from the first.
  if (IsSelect(records->sql_)) {
    try {
      records->readRows(*statement, true);
      return records;
    } catch (const odbc::LongValueLost&) {
      statement.reset();
      records->dropRows();
      statement = std::make_unique<odbc::Statement>(*connection);
      statement->execute(records->sql_, values);
    }
  }
  records->readRows(*statement, false);
  return records;
}

// ODBC numbers columns from 1. With an identity read, that is column 1 and the caller's own start
// at 2; it is left out of columns_, so FieldCount and Fields don't show it.
void RecordSet::readColumns(odbc::Statement& statement) {
  SQLSMALLINT columnCount = statement.columnCount();
  for (SQLUSMALLINT i = identity_ ? 2 : 1; i <= columnCount; ++i)
    columns_.push_back({statement.columnText(i, SQL_DESC_NAME), {}});
}

// The base table and column names cost psqlODBC a catalog query, so a record set
// only read never asks for them. Neither driver describes them once the cursor is
// closed, nor (psqlODBC) for a statement only prepared: on the first write the
// statement read runs again as a subquery that gives no row, and both engines trace
// its columns back to their table.
void RecordSet::findBaseNames() {
  // Without columns table_ stays empty, which requireUpdatable reports as NotOneTable.
  if (baseNamesFound_ || columns_.empty()) return;
  // A semicolon would end the statement inside the parentheses, so "select a from t; " is cut to
  // "select a from t". The line break added before the closing parenthesis keeps a trailing "--"
  // comment from swallowing it.
  std::string_view read = sql_;
  while (!read.empty() &&
         (read.back() == ';' || std::isspace(static_cast<unsigned char>(read.back()))))
    read.remove_suffix(1);
  odbc::Statement statement(*connection_);
  statement.execute("SELECT * FROM (" + std::string(read) + "\n) velmora_described WHERE 1 = 0",
                    params_);
  // Writable only when every column, and the identity, comes from one table.
  const SQLUSMALLINT first = identity_ ? 2 : 1;
  // The first column's table is the yardstick; one column from elsewhere, or a computed one
  // without a base table among real ones, leaves table_ empty.
  std::string table = statement.columnText(first, SQL_DESC_BASE_TABLE_NAME);
  bool oneTable = true;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const auto position = static_cast<SQLUSMALLINT>(first + i);
    std::string baseName = statement.columnText(position, SQL_DESC_BASE_COLUMN_NAME);
    columns_[i].baseName = baseName.empty() ? columns_[i].name : std::move(baseName);
    oneTable = oneTable && EqualsIgnoringAsciiCase(
                               statement.columnText(position, SQL_DESC_BASE_TABLE_NAME), table);
  }
  statement.closeCursor();
  table_ = oneTable ? table : std::string();
  // Set last, so that an error above makes the next write try again.
  baseNamesFound_ = true;
}

void RecordSet::readRows(odbc::Statement& statement, bool restartable) {
  const std::size_t stored = storedColumns();
  if (stored > 0) {
    // One row's texts end to end, and where each ends (top bit: NULL). The result's
    // columns are stored in their order, the identity first; each value is copied
    // once, from the driver's buffer into the row's place.
    std::vector<const char*> texts(stored);
    std::vector<std::vector<char>> overflow(stored);
    std::vector<std::uint32_t> marks(stored);
    statement.bindText(kRowsPerBlock, kBoundWidth,
                       restartable ? odbc::Statement::LongValues::Restart
                                   : odbc::Statement::LongValues::ReadWhole);
    while (std::size_t rows = statement.fetchBlock()) {
      for (std::size_t row = 0; row < rows; ++row) {
        std::size_t used = 0;
        for (std::size_t i = 0; i < stored; ++i) {
          const auto column = static_cast<SQLUSMALLINT>(i + 1);
          const char* text = nullptr;
          std::size_t size = 0;
          if (!statement.boundInPlace(row, column, text, size)) {
            const auto view = statement.boundView(row, column, overflow[i]);
            text = view ? view->data() : nullptr;
            size = view ? view->size() : 0;
          }
          texts[i] = text;
          used += size;
          marks[i] = static_cast<std::uint32_t>(used) | (text ? 0 : detail::kNullBit);
        }
        char* place = nullptr;
        rows_.push_back(placeBlob(marks, used, place));
        std::uint32_t begin = 0;
        for (std::size_t i = 0; i < stored; ++i) {
          const std::uint32_t end = marks[i] & ~detail::kNullBit;
          if (end > begin) std::memcpy(place + begin, texts[i], end - begin);
          begin = end;
        }
      }
    }
  }
  statement.closeCursor();
  deleted_.assign(rows_.size(), false);
  liveCount_ = rows_.size();
  position_ = 0;
}

void RecordSet::dropRows() noexcept {
  rows_.clear();
  arena_->chunks.clear();
  chunkUsed_ = chunkSize_ = arenaBytes_ = 0;
}

const char* RecordSet::storeRow(const Values& values, const std::optional<std::string>& identity) {
  std::string text;
  std::vector<std::uint32_t> marks;
  marks.reserve(storedColumns());
  auto add = [&](const std::optional<std::string>& value) {
    if (value) text += *value;
    marks.push_back(static_cast<std::uint32_t>(text.size()) | (value ? 0 : detail::kNullBit));
  };
  if (identity_) add(identity);
  for (const auto& value : values) add(value);
  return storeBlob(marks, text);
}

const char* RecordSet::placeBlob(const std::vector<std::uint32_t>& marks, std::size_t textSize,
                                 char*& text) {
  std::size_t header = marks.size() * sizeof(std::uint32_t);
  std::size_t size = (header + textSize + 3) & ~std::size_t{3};  // keeps headers aligned
  auto& chunks = arena_->chunks;
  if (chunks.empty() || chunkUsed_ + size > chunkSize_) {
    chunkSize_ = std::max(kChunkSize, size);
    chunks.push_back(std::make_unique_for_overwrite<char[]>(chunkSize_));
    chunkUsed_ = 0;
    arenaBytes_ += chunkSize_;
  }
  char* blob = chunks.back().get() + chunkUsed_;
  chunkUsed_ += size;
  if (header > 0) std::memcpy(blob, marks.data(), header);
  text = blob + header;
  return blob;
}

const char* RecordSet::storeBlob(const std::vector<std::uint32_t>& marks, std::string_view text) {
  char* place = nullptr;
  const char* blob = placeBlob(marks, text.size(), place);
  if (!text.empty()) std::memcpy(place, text.data(), text.size());
  return blob;
}

std::optional<std::string_view> RecordSet::cell(std::size_t row, std::size_t column) const {
  return storedCell(row, column + (identity_ ? 1 : 0));
}

// Call only when identity_ is set; otherwise stored column 0 is the caller's first column.
std::optional<std::string> RecordSet::rowIdentity(std::size_t row) const {
  auto identity = storedCell(row, 0);
  return identity ? std::optional<std::string>(*identity) : std::nullopt;
}

std::optional<std::string_view> RecordSet::storedCell(std::size_t row, std::size_t column) const {
  return detail::CellOfBlob(rows_[row], storedColumns(), column);
}

RowTexts RecordSet::TextsToEof() noexcept {
  discardPending();
  RowTexts texts;
  texts.arena_ = arena_;
  texts.storedColumns_ = storedColumns();
  texts.firstColumn_ = identity_ ? 1 : 0;
  if (position_ < 0) position_ = 0;
  texts.rows_.reserve(rows_.size() - static_cast<std::size_t>(position_));
  for (; position_ < static_cast<long>(rows_.size()); ++position_)
    if (!deleted_[position_]) texts.rows_.push_back(rows_[position_]);
  return texts;
}

RecordSet::Values RecordSet::rowValues(std::size_t row) const {
  Values values;
  values.reserve(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) values.emplace_back(cell(row, i));
  return values;
}

// Whole chunks are counted, including unused tails and replaced rows, so the figure can grow
// through updates alone. deleted_ takes one bit per row.
std::size_t RecordSet::MemoryFootprint() const {
  return arenaBytes_ + rows_.capacity() * sizeof(const char*) + deleted_.capacity() / 8;
}

// ---- Position ----

bool RecordSet::Eof() const noexcept {
  return liveCount_ == 0 || position_ >= static_cast<long>(rows_.size());
}

bool RecordSet::Bof() const noexcept { return liveCount_ == 0 || position_ < 0; }

// Ends at rows_.size() when no live row is found, which Eof reports. position_ is signed so that
// -1 can stand for the place before the first row.
void RecordSet::MoveFirst() noexcept {
  discardPending();
  position_ = 0;
  while (position_ < static_cast<long>(rows_.size()) && deleted_[position_]) ++position_;
}

void RecordSet::MoveLast() noexcept {
  discardPending();
  position_ = static_cast<long>(rows_.size()) - 1;
  while (position_ >= 0 && deleted_[position_]) --position_;
}

// Steps at least once, so it also leaves a row just deleted. From -1 it reaches the first live
// row; past the end it stays put.
void RecordSet::MoveNext() noexcept {
  discardPending();
  if (position_ >= static_cast<long>(rows_.size())) return;
  do ++position_;
  while (position_ < static_cast<long>(rows_.size()) && deleted_[position_]);
}

void RecordSet::MovePrevious() noexcept {
  discardPending();
  if (position_ < 0) return;
  do --position_;
  while (position_ >= 0 && deleted_[position_]);
}

std::size_t RecordSet::currentRow() const {
  if (!IsOpen() || position_ < 0 || position_ >= static_cast<long>(rows_.size()))
    throw DbError(DbError::Fact::NoCurrentRow);
  if (deleted_[position_]) throw DbError(DbError::Fact::RowDeleted);
  return static_cast<std::size_t>(position_);
}

// The bookmark is an index into rows_. Update replaces a row in its slot and Delete only flags it,
// so neither shifts the rows after it.
RecordBookmark RecordSet::Bookmark() const { return {currentRow()}; }

// Both checks come before discardPending, so a refused bookmark leaves the position and the
// pending values alone.
void RecordSet::SetBookmark(RecordBookmark bookmark) {
  if (bookmark.row >= rows_.size()) throw DbError(DbError::Fact::ForeignBookmark);
  if (deleted_[bookmark.row]) throw DbError(DbError::Fact::RowDeleted);
  discardPending();
  position_ = static_cast<long>(bookmark.row);
}

// ---- Fields ----

std::size_t RecordSet::requireOpenColumn(std::size_t position) const {
  if (!IsOpen()) throw DbError(DbError::Fact::RecordSetClosed);
  if (position >= columns_.size())
    throw DbError(DbError::Fact::ColumnOutOfRange, std::to_string(position));
  return position;
}

Field RecordSet::Fields(std::size_t position) { return {*this, requireOpenColumn(position)}; }

// When two columns share a name, the first one wins. Close keeps columns_, so a known name on a
// closed record set is reported as closed, not as missing.
Field RecordSet::Fields(std::string_view name) {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (EqualsIgnoringAsciiCase(columns_[i].name, name)) return {*this, requireOpenColumn(i)};
  throw DbError(DbError::Fact::NoSuchColumn, std::string(name));
}

// The first value set copies the whole current row, since Update writes every column. currentRow
// throws before pending_ changes, so a failed start leaves no edit behind. Whether the row may be
// written is not tested until Update.
void RecordSet::setValue(std::size_t position, std::optional<std::string> value) {
  if (pending_ == Pending::None) {
    pendingValues_ = rowValues(currentRow());
    pending_ = Pending::Edit;
  }
  pendingValues_[position] = std::move(value);
}

void RecordSet::discardPending() noexcept {
  pending_ = Pending::None;
  pendingValues_.clear();
}

// ---- Writes ----

void RecordSet::requireUpdatable() {
  if (!IsOpen()) throw DbError(DbError::Fact::RecordSetClosed);
  if (readOnly_) throw DbError(DbError::Fact::ReadOnly);
  if (!connection_->connected()) throw DbError(DbError::Fact::ConnectionClosed);
  // Needs a live connection, as it may run a statement, and must precede the test of table_, which
  // it fills.
  findBaseNames();
  if (table_.empty()) throw DbError(DbError::Fact::NotOneTable);
  if (!identity_) throw DbError(DbError::Fact::NotPlainSelect);
}

// Names the physical row read, and only while it still holds every value read.
std::string RecordSet::rowCondition(std::size_t row, Values& params) const {
  // Values are appended in the order of their markers, after whatever params already holds. A row
  // holding "Ann" and NULL gives the identity test, "= ?" for the first column and IS NULL for the
  // second, with two values added. "= NULL" is never true in SQL, so it would turn each such row
  // into a conflict.
  params.push_back(rowIdentity(row));
  std::string where = std::string(identity_->column) + " = " + identity_->marker;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    where += " AND " + QuotedIdentifier(columns_[i].baseName);
    if (auto value = cell(row, i)) {
      where += " = ?";
      params.emplace_back(std::in_place, *value);
    } else {
      where += " IS NULL";
    }
  }
  return where;
}

// Runs a write that must touch exactly one row; with `returnsIdentity` the
// statement ends in RETURNING the identity, which is given back.
std::optional<std::string> RecordSet::writeOne(const std::string& sql, const Values& params,
                                               bool returnsIdentity) {
  odbc::Statement statement(*connection_);
  // False means the statement touched no row: it is gone, or a value in it has changed since it
  // was read.
  if (!statement.execute(sql, params)) throw conflict();
  if (!returnsIdentity) {
    if (statement.rowCount() != 1) throw conflict();
    return std::nullopt;
  }
  std::optional<std::string> identity;
  std::vector<char> buffer;
  std::size_t rows = 0;
  // RETURNING gives one row per row written, so counting the fetched rows takes the place of
  // rowCount.
  while (statement.fetch()) {
    std::size_t used = 0;
    if (statement.appendText(1, buffer, used)) identity.emplace(buffer.data(), used);
    ++rows;
  }
  if (rows != 1) throw conflict();
  return identity;
}

// Names every column, so one left unset is stored as an explicit NULL and a default declared in
// the table does not apply.
std::optional<std::string> RecordSet::insertPending() {
  std::string names, marks;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    names += (i ? ", " : "") + QuotedIdentifier(columns_[i].baseName);
    marks += i ? ", ?" : "?";
  }
  std::string sql =
      "INSERT INTO " + QuotedIdentifier(table_) + " (" + names + ") VALUES (" + marks + ")";
  if (identity_->returning)
    return writeOne(sql + " RETURNING " + identity_->column, pendingValues_, true);
  writeOne(sql, pendingValues_, false);
  // last_insert_rowid() belongs to the connection, so it must be asked on this one before another
  // insert runs there.
  odbc::Statement statement(*connection_);
  statement.execute("SELECT last_insert_rowid()", {});
  std::vector<char> buffer;
  std::size_t used = 0;
  if (!statement.fetch() || !statement.appendText(1, buffer, used))
    throw DbError(DbError::Fact::NewRowUnidentified);
  return std::string(buffer.data(), used);
}

std::optional<std::string> RecordSet::updatePending(std::size_t row) {
  // The new values come first, for the SET markers; rowCondition then appends the identity and the
  // old values for WHERE. Swapping the two would bind values to the wrong columns.
  Values params = pendingValues_;
  std::string assignments;
  for (std::size_t i = 0; i < columns_.size(); ++i)
    assignments += (i ? ", " : "") + QuotedIdentifier(columns_[i].baseName) + " = ?";
  std::string sql = "UPDATE " + QuotedIdentifier(table_) + " SET " + assignments + " WHERE " +
                    rowCondition(row, params);
  // A PostgreSQL ctid changes with each update, so the new one has to be kept, or the next write
  // to this row would find nothing.
  if (identity_->returning) return writeOne(sql + " RETURNING " + identity_->column, params, true);
  writeOne(sql, params, false);
  return rowIdentity(row);
}

// Replaces an edit under way. The position stays where it was, so a move before Update drops the
// new row and starts from the old place.
void RecordSet::AddNew() {
  requireUpdatable();
  pending_ = Pending::Add;
  pendingValues_.assign(columns_.size(), std::nullopt);
}

void RecordSet::Update() {
  if (pending_ == Pending::None) return;
  // Stored or refused, nothing stays pending: the rows hold what the database has.
  struct Discard {
    RecordSet* records;
    // Runs on return and on a throw alike, and after storeRow has read the values. It is in place
    // before requireUpdatable, so a refused write drops them too.
    ~Discard() { records->discardPending(); }
  } discard{this};
  requireUpdatable();
  if (pending_ == Pending::Add) {
    std::optional<std::string> identity = insertPending();
    rows_.push_back(storeRow(pendingValues_, identity));
    deleted_.push_back(false);
    ++liveCount_;
    position_ = static_cast<long>(rows_.size()) - 1;
  } else {
    // Still the row the edit began on, because a move would have dropped the edit.
    std::size_t row = currentRow();
    std::optional<std::string> identity = updatePending(row);
    // Called while the slot still points at the old blob; after the next line that pointer would
    // be lost.
    remember(row);
    rows_[row] = storeRow(pendingValues_, identity);
  }
}

void RecordSet::Delete() {
  // The current row is not the row begun by AddNew; deleting it then would be a surprise.
  if (pending_ == Pending::Add) throw DbError(DbError::Fact::UnsavedNewRow);
  discardPending();
  std::size_t row = currentRow();
  requireUpdatable();
  Values params;
  std::string where = rowCondition(row, params);
  writeOne("DELETE FROM " + QuotedIdentifier(table_) + " WHERE " + where, params, false);
  remember(row);
  // The slot stays and position_ still points at it, so MoveNext and MovePrevious go to its
  // neighbours, while currentRow throws RowDeleted.
  deleted_[row] = true;
  --liveCount_;
}

void RecordSet::Close() noexcept {
  discardPending();
  try {
    endTransaction(false);
  } catch (...) {
    // the connection, closed next, rolls back what is left
  }
  rows_.clear();
  deleted_.clear();
  arena_.reset();
  chunkUsed_ = chunkSize_ = arenaBytes_ = 0;
  liveCount_ = 0;
  connection_.reset();
}

}  // namespace velmora::data
