#include "result_sheet.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

#include "change_log.h"
#include "key_lock.h"
#include "module1.h"
#include "record_set.h"
#include "table_descriptor.h"
#include "table_store.h"
#include "write_gate.h"

namespace velmora::data {

namespace {

// The columns of result_Info that the sheet reads by name.
constexpr const char* kStudent = "student_ID";
constexpr const char* kResult = "result";

struct Held {
  StoredScore score;
  RecordBookmark firstRow;
};

using HeldScores = std::unordered_map<std::string, Held>;

std::vector<std::string> resultParams(const SheetKey& key) {
  return {key.exam, key.course, key.classNo};
}

// The results of `records` by student, from its first row on, in stored order.
HeldScores heldScores(RecordSet& records) {
  HeldScores held;
  for (records.MoveFirst(); !records.Eof(); records.MoveNext()) {
    Held& entry = held[records.Fields(kStudent).Value().value_or(std::string())];
    if (entry.score.count++ == 0) {
      entry.score.first = records.Fields(kResult).Value();
      entry.firstRow = records.Bookmark();
    }
  }
  return held;
}

StoredScore storedFor(const HeldScores& held, const std::string& studentId) {
  const auto found = held.find(studentId);
  return found == held.end() ? StoredScore{} : found->second.score;
}

// Rows of result_Info per INSERT: their values stay well within what a statement
// may bind on either engine.
constexpr std::size_t kRowsPerInsert = 500;

// Stores `rows` (every column, in the table's order) in blocks of kRowsPerInsert.
void insertRows(Transaction& transaction, const std::vector<LoggedValues>& rows) {
  const std::vector<const char*>& columns = ResultInfo().columns;
  std::string names, marks;
  for (const char* column : columns) {
    names += (names.empty() ? "" : ", ") + std::string(column);
    marks += marks.empty() ? "(?" : ", ?";
  }
  marks += ')';
  for (std::size_t start = 0; start < rows.size(); start += kRowsPerInsert) {
    const std::size_t end = std::min(rows.size(), start + kRowsPerInsert);
    std::string sql = "INSERT INTO result_Info (" + names + ") VALUES ";
    std::vector<std::string> values;
    for (std::size_t i = start; i < end; ++i) {
      sql += (i > start ? ", " : "") + marks;
      for (const auto& value : rows[i]) values.push_back(value.value_or(std::string()));
    }
    transaction.Execute(sql, values);
  }
}

// Saves of one sheet wait for each other under this key of result_Info.
std::string lockKey(const SheetKey& key) {
  return key.exam + '\x1f' + key.classNo + '\x1f' + key.course;
}

}  // namespace

std::vector<SheetRow> ReadSheet(const SheetKey& key) {
  // Both on one connection, each reading only what the sheet shows.
  enum { Roll, Scores };
  std::vector<SheetRow> rows;
  std::unordered_map<std::string, StoredScore> held;
  ForEachQueryRow(
      [&](const Dialect&) {
        return std::vector<QueryStatement>{{kSheetRoll, {key.classNo}},
                                           {kSheetScores, resultParams(key)}};
      },
      [&](std::size_t statement, const RowView& row) {
        const std::string studentId(row[0].value_or(std::string_view()));
        if (statement == Roll) {
          rows.push_back({studentId, std::string(row[1].value_or(std::string_view())), {}});
          return;
        }
        // In stored order: the first is the one the sheet shows.
        StoredScore& score = held[studentId];
        if (score.count++ == 0 && row[1]) score.first.emplace(*row[1]);
      });
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SheetRow& a, const SheetRow& b) { return a.studentId < b.studentId; });
  for (std::size_t i = 1; i < rows.size(); ++i)
    rows[i].repeated = rows[i].studentId == rows[i - 1].studentId;
  for (SheetRow& row : rows)
    if (const auto found = held.find(row.studentId); found != held.end())
      row.stored = found->second;
  return rows;
}

SaveOutcome SaveScores(const SheetKey& key, const std::vector<SheetRow>& rows,
                       const std::vector<ScoreWrite>& writes) {
  SaveOutcome outcome;
  // The changed rows are changed through this record set, each only while it still
  // holds what this read; the new ones go in by statement, a block at a time. A save
  // of new scores alone is statements alone.
  const bool changes = std::any_of(writes.begin(), writes.end(), [&](const ScoreWrite& write) {
    return rows[write.row].stored.count != 0;
  });
  std::unique_ptr<RecordSet> results;
  HeldScores held;
  std::optional<Transaction> saving;
  if (changes) {
    results = Query(kSheetResults, resultParams(key));
    held = heldScores(*results);
    saving.emplace(*results);
  } else {
    saving.emplace(Connect(), ResultInfo().name);
  }
  Transaction& transaction = *saving;
  // The sheet's key and each new result's own, which the add form and the import
  // lock (neither stores the same result meanwhile), in one statement.
  std::vector<std::string> keys{lockKey(key)};
  for (const ScoreWrite& write : writes)
    if (rows[write.row].stored.count == 0)
      keys.push_back(KeyLockText({key.exam, rows[write.row].studentId, key.course}));
  transaction.LockKeys(keys);
  {
    // Read once the lock is held, in the transaction: what is committed now, a save
    // of this sheet that went first included.
    const auto now = transaction.Query(kSheetScores, resultParams(key));
    const HeldScores current = heldScores(*now);
    for (std::size_t i = 0; i < writes.size(); ++i) {
      const SheetRow& row = rows[writes[i].row];
      if (storedFor(current, row.studentId) != row.stored ||
          storedFor(held, row.studentId) != row.stored) {
        outcome.conflict = i;
        return outcome;
      }
    }
  }
  WriteIntent intent{ResultInfo(), WriteKind::SaveSheet, {}, {}};
  for (const ScoreWrite& write : writes) {
    const SheetRow& row = rows[write.row];
    if (row.stored.count == 0)
      intent.appended.push_back(
          {key.exam, row.studentId, row.name, key.classNo, key.course, write.score});
  }
  PassWrite(transaction, intent, [&] {
    for (std::size_t i = 0; i < writes.size(); ++i) {
      const SheetRow& row = rows[writes[i].row];
      if (row.stored.count == 0) continue;
      try {
        // Held, as checked above (and read: there are changes).
        results->SetBookmark(held.at(row.studentId).firstRow);
        results->Fields(kResult).SetValue(writes[i].score);
        results->Update();
      } catch (const DbError& error) {
        if (error.category() != DbError::Category::Conflict) throw;
        outcome.conflict = i;
        return;
      }
    }
    insertRows(transaction, intent.appended);
  });
  if (outcome.conflict) return outcome;
  transaction.Commit();
  outcome.written = writes.size();
  return outcome;
}

}  // namespace velmora::data
