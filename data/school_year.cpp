/*
 * Carries out the change of school year on the database and works out beforehand what it would do.
 * Reading a plan counts the students of each class number, pairs every class with what its grade
 * becomes, and changes nothing. Promoting locks the tables, reads the plan again under those
 * locks, refuses or moves the rows, and commits once the rows moved agree with the plan. A store
 * keeps one connection for all of this, and its constructor adds the school year's tables first
 * where the role may create them. Grades and class numbers are trimmed wherever they are compared,
 * both in the SQL and in the code.
 */
#include "school_year.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "backup.h"
#include "data_source.h"
#include "key_lock.h"
#include "number_text.h"
#include "odbc.h"
#include "record_set.h"
#include "roles.h"
#include "schema.h"
#include "server_access.h"
#include "table_descriptor.h"
#include "table_rows.h"
#include "text.h"
#include "write_gate.h"

namespace velmora::data {

namespace {

// Positions carry meaning here: the next grade is the following entry, positions 2 and 5 are the
// final grades, and the plan sorts its classes by position.
constexpr std::array<std::string_view, 6> kGrades = {"初中一年级", "初中二年级", "初中三年级",
                                                     "高中一年级", "高中二年级", "高中三年级"};

// The comparison is exact, without trimming, so it is meant for the entries of kGrades and not for
// a stored grade.
bool isFinal(std::string_view grade) { return grade == kGrades[2] || grade == kGrades[5]; }

// Besides finding a grade this serves as its sort key: a text that is none of the six gets 6 and
// so sorts after every real grade.
std::size_t gradeOrder(std::string_view grade) {
  const auto at = std::find(kGrades.begin(), kGrades.end(), TrimBlanks(grade));
  return static_cast<std::size_t>(at - kGrades.begin());  // kGrades.size() for none
}

// A class number's value when it is a number, so that 9 comes before 10.
std::optional<double> numberValue(std::string_view text) {
  text = TrimBlanks(text);
  if (!IsNumeric(text)) return std::nullopt;
  // std::from_chars takes a minus sign but no plus sign, so "+9" would fail without this.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for a double, or one not read to its end, counts as text in the ordering.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Numbers by value before any other text, then the texts themselves.
bool classNumberBefore(const std::string& a, const std::string& b) {
  const auto x = numberValue(a);
  const auto y = numberValue(b);
  // Equal values written differently, such as "9" and "09", fall through to the text comparison.
  // Two different texts are therefore never equivalent, and their order does not depend on how the
  // rows arrived.
  if (x && y && *x != *y) return *x < *y;
  if (x.has_value() != y.has_value()) return x.has_value();
  return a < b;
}

// A null column reads as the empty text.
std::string text(const std::optional<std::string>& value) { return value.value_or(""); }

void forEachRow(odbc::Connection& connection, const std::string& select,
                const std::vector<std::optional<std::string>>& values,
                const std::function<void(const Row&)>& each) {
  odbc::Statement statement(connection);
  statement.execute(select, values);
  ForEachRow(statement, each);
}

// Runs a write and returns the number of rows it touched.
std::size_t write(odbc::Connection& connection, const std::string& sql,
                  const std::vector<std::optional<std::string>>& values) {
  odbc::Statement statement(connection);
  // When execute returns false, no rows are counted.
  if (!statement.execute(sql, values)) return 0;
  const SQLLEN rows = statement.rowCount();
  // ODBC drivers report -1 when the number of rows is unknown; the cast would turn that into a
  // huge count, so it becomes 0.
  return rows > 0 ? static_cast<std::size_t>(rows) : 0;
}

// Lists the first `count` columns, which lets a caller leave out trailing ones; the prefix goes
// before each name, so "s." gives "s.a, s.b" for columns a and b.
std::string columnList(const TableDescriptor& table, std::size_t count, const char* prefix) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i)
    list += (i ? ", " : "") + std::string(prefix) + table.columns[i];
  return list;
}

// The condition that a class row (columns unqualified) is of a final grade.
const std::string kFinalClass = "trim(Grade) IN (?, ?)";

// The two values fill the two placeholders of kFinalClass, so the two must change together.
std::vector<std::optional<std::string>> finalGrades() {
  return {std::string(kGrades[2]), std::string(kGrades[5])};
}

// Moves the students of the final grades' classes, then those classes, then gives
// the other classes their next grade; returns the rows moved of each.
struct Moved {
  std::size_t graduates = 0;
  std::size_t classes = 0;
  std::size_t promoted = 0;
};

// The order of the steps matters. Students go first because their statements look up the grade in
// class_Info, which must still hold the final classes. The other classes move up last: done
// earlier, a class raised to 初中三年级 would graduate in the same run.
Moved moveRows(odbc::Connection& connection, const std::string& year) {
  const TableDescriptor& graduates = GraduateInfo();
  const TableDescriptor& students = StudentInfo();
  const TableDescriptor& classes = GraduateClassInfo();
  // One final grade at a time: a subquery per student for its class's grade would
  // cost more than the copy itself.
  Moved moved;
  // graduate_Info must list student_Info's columns in the same order, followed by the grade and
  // the year, since the values are matched by position. The placeholders are bound as grade, year,
  // and the grade again for the subquery.
  for (const auto& grade : finalGrades())
    moved.graduates += write(
        connection,
        "INSERT INTO graduate_Info (" + columnList(graduates, graduates.columns.size(), "") +
            ") SELECT " + columnList(students, students.columns.size(), "s.") +
            ", ?, ? FROM student_Info s WHERE trim(s.class_No) IN (SELECT trim(class_No) FROM "
            "class_Info WHERE trim(Grade) = ?)",
        {grade, year, grade});
  const std::size_t left =
      write(connection,
            "DELETE FROM student_Info WHERE trim(class_No) IN (SELECT trim(class_No) FROM "
            "class_Info WHERE " +
                kFinalClass + ")",
            finalGrades());
  // A class number found in both final grades makes the counts differ: a student of it is inserted
  // once per grade, so twice, but deleted once. Throwing here leaves Promote before its commit.
  if (left != moved.graduates)
    throw DbError::usage("graduates stored and students removed differ in number");
  // The year comes first because its placeholder stands in the SELECT list, ahead of the two in
  // the WHERE clause.
  auto yearThenFinal = std::vector<std::optional<std::string>>{year};
  for (auto& grade : finalGrades()) yearThenFinal.push_back(grade);
  // The last column of graduateclass_Info is the year; the others are read from class_Info under
  // the same names.
  moved.classes =
      write(connection,
            "INSERT INTO graduateclass_Info (" + columnList(classes, classes.columns.size(), "") +
                ") SELECT " + columnList(classes, classes.columns.size() - 1, "") +
                ", ? FROM class_Info WHERE " + kFinalClass,
            yearThenFinal);
  if (write(connection, "DELETE FROM class_Info WHERE " + kFinalClass, finalGrades()) !=
      moved.classes)
    throw DbError::usage("graduated classes stored and classes removed differ in number");

  // The bound values follow the placeholders: first a pair of old and new grade for each WHEN,
  // then the old grades again for the IN list. With four grades that move up this makes 8 + 4 = 12
  // values.
  std::vector<std::optional<std::string>> steps;
  std::string cases;
  std::string from;
  for (std::size_t i = 0; i + 1 < kGrades.size(); ++i) {
    // Without this skip 初中三年级 would be given 高中一年级 as its next grade.
    if (isFinal(kGrades[i])) continue;
    cases += " WHEN ? THEN ?";
    steps.insert(steps.end(), {std::string(kGrades[i]), std::string(kGrades[i + 1])});
  }
  for (std::size_t i = 0; i + 1 < kGrades.size(); ++i)
    if (!isFinal(kGrades[i])) {
      from += std::string(from.empty() ? "" : ", ") + "?";
      steps.emplace_back(std::string(kGrades[i]));
    }
  // A single UPDATE reads each old grade once, so no class climbs twice; one statement per grade
  // in ascending order would carry a first-year class to the top. The WHERE clause is needed
  // because a CASE without ELSE sets unmatched grades to null.
  moved.promoted = write(connection,
                         "UPDATE class_Info SET Grade = CASE trim(Grade)" + cases +
                             " END WHERE trim(Grade) IN (" + from + ")",
                         steps);
  return moved;
}

void addSchoolYearTables(odbc::Connection& connection) {
  bool missing = false;
  for (const char* table : {"schoolyear_Info", "graduate_Info", "graduateclass_Info"}) {
    try {
      odbc::Statement probe(connection);
      // The condition matches no row, so the probe costs little and tells only whether the table
      // can be selected from.
      probe.execute(std::string("SELECT * FROM ") + table + " WHERE 1 = 0", {});
    } catch (const DbError&) {
      missing = true;
    }
  }
  if (!missing) return;
  // CreateSchema adds only what is missing, so one call serves however many of the three tables
  // failed the probe.
  if (MayCreateTables(connection)) CreateSchema(connection);
}

// Reads only. Promote calls it under its locks, while ReadPlan calls it without any, so a plan
// from ReadPlan may be out of date by the time of the promotion.
PromotionPlan readPlan(odbc::Connection& connection) {
  std::map<std::string, std::size_t> perClass;  // by trimmed class number
  std::size_t students = 0;
  forEachRow(connection,
             "SELECT trim(class_No), COUNT(*) FROM student_Info GROUP BY trim(class_No)", {},
             [&](const Row& row) {
               const std::size_t count = row[1] ? std::stoull(*row[1]) : 0;
               students += count;
               // Students without a class number stay in the total but belong to no class, so they
               // end up in `unmatched`.
               if (row[0]) perClass[*row[0]] += count;
             });
  PromotionPlan plan;
  std::map<std::string, bool> counted;
  forEachRow(connection, "SELECT class_No, Grade FROM class_Info", {}, [&](const Row& row) {
    ClassPromotion promotion{text(row[0]), text(row[1]), NextGrade(text(row[1])).value_or(""), 0};
    const std::string number(TrimBlanks(promotion.classNo));
    if (auto found = perClass.find(number); found != perClass.end())
      promotion.students = found->second;
    // Keyed by number, so students whose number stands in two class rows are still matched only
    // once below.
    counted[number] = true;
    if (promotion.next == kGraduated) {
      ++plan.graduating;
      plan.graduates += promotion.students;
    } else if (!promotion.next.empty()) {
      // A class whose grade is unknown has an empty `next` and counts neither as promoted nor as
      // graduating.
      ++plan.promoted;
    }
    plan.classes.push_back(std::move(promotion));
  });
  std::size_t matched = 0;
  for (const auto& [number, count] : perClass)
    if (counted.contains(number)) matched += count;
  // With 30 students of whom 28 have the number of some class, 2 are unmatched.
  plan.unmatched = students - matched;
  std::stable_sort(plan.classes.begin(), plan.classes.end(),
                   [](const ClassPromotion& a, const ClassPromotion& b) {
                     const std::size_t x = gradeOrder(a.grade);
                     const std::size_t y = gradeOrder(b.grade);
                     if (x != y) return x < y;
                     return classNumberBefore(a.classNo, b.classNo);
                   });
  return plan;
}

bool isYearPromoted(odbc::Connection& connection, int year) {
  bool found = false;
  // COUNT gives one row whose value arrives as text, hence the comparison with "0".
  forEachRow(connection, "SELECT COUNT(*) FROM schoolyear_Info WHERE graduate_Year = ?",
             {std::to_string(year)}, [&](const Row& row) { found = row[0] && *row[0] != "0"; });
  return found;
}

}  // namespace

const std::array<std::string_view, 6>& SchoolGrades() { return kGrades; }

std::optional<std::string> NextGrade(std::string_view grade) {
  const std::size_t at = gradeOrder(grade);
  // This must come before kGrades is indexed, since the position of an unknown grade is one past
  // the end.
  if (at == kGrades.size()) return std::nullopt;
  // Testing for a final grade first also keeps at + 1 within the array for the last entry.
  return std::string(isFinal(kGrades[at]) ? kGraduated : kGrades[at + 1]);
}

// The result points into `classes`, so it is valid only while the plan lives and its classes are
// not changed.
const ClassPromotion* PromotionPlan::unknownGrade() const {
  const ClassPromotion* first = nullptr;
  for (const auto& row : classes)
    if (row.next.empty() && (!first || classNumberBefore(row.classNo, first->classNo)))
      first = &row;
  return first;
}

PromotionRefusal RefusalOf(const PromotionPlan& plan, bool yearPromoted) {
  if (plan.classes.empty()) return PromotionRefusal::NoClass;
  if (plan.unknownGrade()) return PromotionRefusal::UnknownGrade;
  if (yearPromoted) return PromotionRefusal::YearPromoted;
  return PromotionRefusal::None;
}

// The message is the same for every refusal; a handler learns the reason and the state found from
// refusal() and plan().
PromotionRefused::PromotionRefused(PromotionRefusal refusal, PromotionPlan plan)
    : std::runtime_error("the promotion was refused"), refusal_(refusal), plan_(std::move(plan)) {}

SchoolYearStore::SchoolYearStore(const ConnectionValues& values) : connection_(ConnectTo(values)) {
  addSchoolYearTables(*connection_);
}

PromotionPlan SchoolYearStore::ReadPlan() { return readPlan(*connection_); }

bool SchoolYearStore::IsYearPromoted(int year) { return isYearPromoted(*connection_, year); }

std::vector<std::string> SchoolYearStore::GraduateYears() {
  std::vector<std::string> years;
  forEachRow(*connection_, "SELECT DISTINCT graduate_Year FROM graduate_Info", {},
             [&](const Row& row) {
               if (row[0]) years.push_back(*row[0]);
             });
  // The swapped arguments turn the ascending order round, so "2025" comes before "2024", and a
  // text that is no number comes before both.
  std::sort(years.begin(), years.end(),
            [](const std::string& a, const std::string& b) { return classNumberBefore(b, a); });
  return years;
}

PromotionPlan SchoolYearStore::Promote(const PromotionRequest& request) {
  odbc::Connection& connection = *connection_;
  // The condition fetches no rows; the record set is there to open the transaction on connection_,
  // the connection that the locks, the plan and the writes below use as well.
  auto years = RecordSet::Open(connection_, "select * from schoolyear_Info where 1 = 0", {});
  Transaction transaction(*years);
  // The year first: a second promotion waits here and then finds the year stored.
  for (const char* table : {"schoolyear_Info", "class_Info", "student_Info"})
    LockTable(connection, table);
  // Read only after the locks are held, so that the counts still hold when the rows are moved.
  PromotionPlan plan = readPlan(connection);
  const std::string year = std::to_string(request.year);
  if (auto refusal = RefusalOf(plan, isYearPromoted(connection, request.year));
      refusal != PromotionRefusal::None)
    throw PromotionRefused(refusal, std::move(plan));
  PassWrite(transaction, {SchoolYearInfo(), WriteKind::Promote, {year}}, [&] {
    const Moved moved = moveRows(connection, year);
    // The rows really moved must match what was planned and will be returned to the caller; on any
    // difference the exception passes the commit by.
    if (moved.graduates != plan.graduates || moved.classes != plan.graduating ||
        moved.promoted != plan.promoted)
      throw DbError::usage("the promotion touched other rows than it had counted");
    // This row is what makes isYearPromoted refuse the same year next time; it shares the
    // transaction with the moves, so neither is stored without the other.
    write(connection,
          "INSERT INTO schoolyear_Info (graduate_Year, promoted_At, user_ID) VALUES (?, ?, ?)",
          {year, request.promotedAt, ActingUser().user});
  });
  transaction.Commit();
  return plan;
}

StatisticsRefresh SchoolYearStore::RefreshPromotedStatistics() {
  // These are the five tables that moveRows and Promote write to.
  return RefreshStatistics(*connection_, {"class_Info", "student_Info", "graduate_Info",
                                          "graduateclass_Info", "schoolyear_Info"});
}

std::filesystem::path PromotionBackupPath(int year, std::time_t moment) {
  return MadeBackupFolder() /
         ("before-promotion-" + std::to_string(year) + "-" + FileStampText(moment) + ".db");
}

}  // namespace velmora::data
