#pragma once

// The results store's sheet: reading and storing the scores of one exam, class and
// course at once, as the score sheet and its benchmark run them.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velmora::data {

// The exam, class and course a sheet is for, each trimmed of blanks.
struct SheetKey {
  std::string exam;
  std::string classNo;
  std::string course;
  bool operator==(const SheetKey&) const = default;
};

// What result_Info holds for one student, exam and course.
struct StoredScore {
  std::size_t count = 0;             // results stored; more than one is a duplicate
  std::optional<std::string> first;  // the score of the first in stored order
  bool operator==(const StoredScore&) const = default;
};

struct SheetRow {
  std::string studentId;
  std::string name;  // as student_Info holds it
  StoredScore stored;
  // The number stands on the row before too (student_Info holds it twice): one
  // result is all the number may have, and the first row takes it.
  bool repeated = false;
};

// The students whose class_No is the key's class, by student number compared as
// text (byte order, the same on every engine), each with what is stored for the
// key's exam and course. Throws DbError.
std::vector<SheetRow> ReadSheet(const SheetKey& key);

// A score to store for the student of rows[row]: a new result when that student
// had none when the sheet was read, else the new score of the one result read.
struct ScoreWrite {
  std::size_t row;
  std::string score;  // trimmed
};

struct SaveOutcome {
  // The first write, in the order given, whose student's results are no longer as
  // read (a score changed, a result added or deleted by someone else): nothing was
  // stored.
  std::optional<std::size_t> conflict;
  std::size_t written = 0;
};

// Stores every write in one transaction or none. Saves of the same exam, class and
// course run one after the other; each checks, once it runs, that the results of
// the students it writes are still those of `rows`, and its writes are guarded
// optimistically against changes made meanwhile. Throws DbError for any failure
// other than a conflict; nothing is stored then either.
SaveOutcome SaveScores(const SheetKey& key, const std::vector<SheetRow>& rows,
                       const std::vector<ScoreWrite>& writes);

// The statements the sheet runs. The class list it shows (parameter: class).
inline constexpr const char* kSheetRoll =
    "select student_ID, student_Name from student_Info where class_No = ?";
// The results of the key's exam and course of the students on the class list
// (parameters: exam, course, class), whatever class a result names: the scores the
// sheet shows, and whole, the rows a save changes.
inline constexpr const char* kSheetScores =
    "select student_ID, result from result_Info where exam_No = ? and course_Name = ? and "
    "student_ID in (select student_ID from student_Info where class_No = ?)";
inline constexpr const char* kSheetResults =
    "select * from result_Info where exam_No = ? and course_Name = ? and student_ID in "
    "(select student_ID from student_Info where class_No = ?)";

}  // namespace velmora::data
