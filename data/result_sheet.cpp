#include "result_sheet.h"

#include <algorithm>
#include <unordered_map>

#include "key_lock.h"
#include "module1.h"
#include "record_set.h"
#include "table_descriptor.h"
#include "table_store.h"
#include "write_gate.h"

namespace velmora::data {

namespace {

// The columns of result_Info.
constexpr const char* kExam = "exam_No";
constexpr const char* kStudent = "student_ID";
constexpr const char* kName = "student_Name";
constexpr const char* kClass = "class_No";
constexpr const char* kCourse = "course_Name";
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

// Saves of one sheet wait for each other under this key of result_Info.
std::string lockKey(const SheetKey& key) {
  return key.exam + '\x1f' + key.classNo + '\x1f' + key.course;
}

}  // namespace

std::vector<SheetRow> ReadSheet(const SheetKey& key) {
  std::vector<SheetRow> rows;
  {
    const auto students = Query(kSheetStudents, {key.classNo}, Access::ReadOnly);
    rows.reserve(students->RecordCount());
    for (; !students->Eof(); students->MoveNext())
      rows.push_back({students->Fields("student_ID").Value().value_or(std::string()),
                      students->Fields("student_Name").Value().value_or(std::string()),
                      {}});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SheetRow& a, const SheetRow& b) { return a.studentId < b.studentId; });
  for (std::size_t i = 1; i < rows.size(); ++i)
    rows[i].repeated = rows[i].studentId == rows[i - 1].studentId;
  const auto results = Query(kSheetResults, resultParams(key), Access::ReadOnly);
  const HeldScores held = heldScores(*results);
  for (SheetRow& row : rows) row.stored = storedFor(held, row.studentId);
  return rows;
}

SaveOutcome SaveScores(const SheetKey& key, const std::vector<SheetRow>& rows,
                       const std::vector<ScoreWrite>& writes) {
  SaveOutcome outcome;
  // The new rows go in through this record set, and the changed ones are changed
  // through it, each only while it still holds what this read.
  const auto results = Query(kSheetResults, resultParams(key));
  HeldScores held = heldScores(*results);
  Transaction transaction(*results);
  transaction.LockKey(lockKey(key));
  // Each new result's own key too, which the add form and the import lock: neither
  // stores the same result meanwhile.
  for (const ScoreWrite& write : writes)
    if (rows[write.row].stored.count == 0)
      transaction.LockKey(KeyLockText({key.exam, rows[write.row].studentId, key.course}));
  {
    // Read once the lock is held, on a connection of its own: what is committed now,
    // a save of this sheet that went first included.
    const auto now = Query(kSheetResults, resultParams(key), Access::ReadOnly);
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
  PassWrite(transaction, {ResultInfo(), WriteKind::SaveSheet, {}}, [&] {
    for (std::size_t i = 0; i < writes.size(); ++i) {
      const SheetRow& row = rows[writes[i].row];
      try {
        if (row.stored.count == 0) {
          results->AddNew();
          SetValues(*results, {{kExam, key.exam},
                               {kStudent, row.studentId},
                               {kName, row.name},
                               {kClass, key.classNo},
                               {kCourse, key.course}});
        } else {
          // Held, as checked above.
          results->SetBookmark(held.at(row.studentId).firstRow);
        }
        results->Fields(kResult).SetValue(writes[i].score);
        results->Update();
      } catch (const DbError& error) {
        if (error.category() != DbError::Category::Conflict) throw;
        outcome.conflict = i;
        return;
      }
    }
  });
  if (outcome.conflict) return outcome;
  transaction.Commit();
  outcome.written = writes.size();
  return outcome;
}

}  // namespace velmora::data
