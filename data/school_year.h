#pragma once

// The end of a school year: every class moves up a grade, and the classes of the
// two final grades leave with their students for graduateclass_Info and
// graduate_Info, all in one transaction; schoolyear_Info records the year. The
// graduates stay readable there.

#include <array>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "connection_setting.h"
#include "local_time.h"
#include "statistics.h"

namespace velmora::data {

namespace odbc {
class Connection;
}

// The six grades in their order.
const std::array<std::string_view, 6>& SchoolGrades();

// What a class of `grade` (trimmed) becomes: the next grade of its school, or
// kGraduated after 初中三年级 and 高中三年级 (senior classes are formed anew, not
// promoted from the junior school); std::nullopt for a text that is none of the six.
inline constexpr std::string_view kGraduated = "毕业";
std::optional<std::string> NextGrade(std::string_view grade);

struct ClassPromotion {
  std::string classNo;  // as stored
  std::string grade;    // as stored
  std::string next;     // NextGrade, empty when the grade is none of the six
  std::size_t students = 0;
};

// What a promotion would do now.
struct PromotionPlan {
  // Ordered by the grades' order, then by class number (numbers by value); the
  // classes of a grade that is none of the six come last.
  std::vector<ClassPromotion> classes;
  std::size_t promoted = 0;    // classes that move up a grade
  std::size_t graduating = 0;  // classes that graduate
  std::size_t graduates = 0;   // the students of those classes
  std::size_t unmatched = 0;   // students whose class number is no class's

  // The first class, by class number, whose grade is none of the six; nullptr
  // when there is none.
  const ClassPromotion* unknownGrade() const;
};

enum class PromotionRefusal { None, NoClass, UnknownGrade, YearPromoted };

// The first of the refusals that holds, in this order: no class, a class whose
// grade is none of the six, the year already promoted.
PromotionRefusal RefusalOf(const PromotionPlan& plan, bool yearPromoted);

// A promotion refused inside its transaction: what another user changed since the
// plan was read (or the same refusal as before).
class PromotionRefused : public std::runtime_error {
 public:
  PromotionRefused(PromotionRefusal refusal, PromotionPlan plan);
  PromotionRefusal refusal() const { return refusal_; }
  const PromotionPlan& plan() const { return plan_; }

 private:
  PromotionRefusal refusal_;
  PromotionPlan plan_;
};

// The graduating year and the local time of the promotion; the acting user
// (ActingUser) makes it.
struct PromotionRequest {
  int year = 0;
  std::string promotedAt;  // yyyy-mm-dd hh:mm:ss
};

// The school year's reads and its one write, on a connection of its own to the
// data source of `values`. Opening it creates the school year's tables in a
// database made before them where the role may create tables (the embedded
// database, a server's owner); elsewhere they stay missing until the owner runs
// velmora-admin init, and what reads them reports the missing table. Every member
// throws DbError.
class SchoolYearStore {
 public:
  explicit SchoolYearStore(const ConnectionValues& values);
  SchoolYearStore(const SchoolYearStore&) = delete;
  SchoolYearStore& operator=(const SchoolYearStore&) = delete;

  // A student belongs to a class when their class numbers, trimmed, are equal.
  PromotionPlan ReadPlan();
  // Whether schoolyear_Info holds `year`.
  bool IsYearPromoted(int year);
  // The graduating years stored, newest first.
  std::vector<std::string> GraduateYears();

  // Promotes in one transaction, when the acting user may (DbError with
  // Fact::NoRight otherwise), and logs it. Under the locks of schoolyear_Info, class_Info
  // and student_Info (so that two promotions, or a promotion and an edit of a class
  // or student, take turns) it reads the plan again and refuses as RefusalOf says
  // (PromotionRefused); then it moves the graduates and their classes, gives every
  // other class its next grade, and stores the year. Returns the plan it carried
  // out. Throws PromotionRefused or DbError, and then nothing is changed.
  PromotionPlan Promote(const PromotionRequest& request);
  // Refreshes the planner's statistics of the tables a promotion writes, after it
  // (see RefreshStatistics).
  StatisticsRefresh RefreshPromotedStatistics();

 private:
  std::shared_ptr<odbc::Connection> connection_;
};

// Where the backup before a promotion goes: MadeBackupFolder() (created when
// missing), named before-promotion-<year>-<yyyymmdd-hhmmss>.db.
std::filesystem::path PromotionBackupPath(int year, std::time_t moment);

}  // namespace velmora::data
