/*
 * Makes up a school for a given number of students and writes it into an empty database.
 * GenerateSampleSchool knows no database: it hands each finished row, with its table's name, to a
 * sink, and WriteSampleSchool supplies one that feeds a bulk inserter per table. Random values are
 * drawn from a single generator, so adding, dropping or moving a draw changes the values after it.
 * Classes, courses and course plans come first, then each student followed by that student's
 * results.
 */
#include "sample_school.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "data/bulk_insert.h"
#include "data/connection_transaction.h"
#include "data/odbc.h"
#include "data/schema.h"
#include "data/table_rows.h"

namespace velmora::admin {

namespace {

// The position is the grade number used in the rest of the code: 0 to 2 are junior, 3 to 5 senior.
// The plans, class numbers and starting years depend on this order.
constexpr std::array<const char*, 6> kGrades = {"初中一年级", "初中二年级", "初中三年级",
                                                "高中一年级", "高中二年级", "高中三年级"};
constexpr int kClassesPerGrade = 10;
constexpr int kSchoolYear = 2026;  // the autumn the current first grades started

struct Course {
  const char* name;
  const char* type;
  const char* description;
};

// The position is what kPlans and kExamCourses refer to, and plus one it is the course number
// written to course_Info. A course inserted in the middle shifts all of these; one added at the
// end does not.
constexpr std::array<Course, 13> kCourses = {{
    {"语文", "必修", "现代文阅读与写作\n古诗文诵读"},
    {"数学", "必修", "代数、几何与统计初步\n每周两次练习课"},
    {"英语", "必修", "听说读写综合训练"},
    {"物理", "必修", "力学、热学、电学基础\n含分组实验"},
    {"化学", "必修", "物质的组成与变化\n含分组实验"},
    {"生物", "必修", "细胞、遗传与生态"},
    {"历史", "必修", "中国历史与世界历史"},
    {"地理", "必修", "自然地理与人文地理"},
    {"政治", "必修", "道德与法治"},
    {"音乐", "考查", "欣赏与合唱"},
    {"体育", "考查", "田径、球类与广播体操"},
    {"美术", "考查", "素描与手工"},
    {"信息技术", "考查", "编程入门与信息素养"},
}};

// Which courses each grade takes, as indexes into kCourses.
const std::array<std::vector<int>, 6> kPlans = {{
    {0, 1, 2, 5, 6, 7, 8, 9, 10, 11},
    {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11},
    {0, 1, 2, 3, 4, 6, 8, 10},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12},
    {0, 1, 2, 3, 4, 5, 10},
}};

// Every student sits these in the four exams.
constexpr std::array<int, 3> kExamCourses = {0, 1, 2};
constexpr std::array<const char*, 4> kExams = {"2000期中", "2000期末", "2001期中", "2001期末"};

constexpr std::array<std::string_view, 24> kSurnames = {
    "王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙",
    "马", "朱", "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋"};
// Each entry is a string because a character takes several bytes in UTF-8; joining whole entries
// never splits one.
constexpr std::array<std::string_view, 40> kGivenChars = {
    "伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟",
    "涛", "明", "超", "秀", "霞", "平", "刚", "桂", "英", "华", "玉", "萍", "红", "鹏",
    "晨", "宇", "欣", "怡", "浩", "然", "子", "涵", "梓", "轩", "诗", "雨"};
constexpr std::array<std::string_view, 8> kDistricts = {"东城区", "西城区",   "朝阳区", "海淀区",
                                                        "丰台区", "石景山区", "通州区", "昌平区"};
constexpr std::array<std::string_view, 10> kStreets = {
    "建国路", "复兴路",   "长安街", "学院路", "中关村大街",
    "光华路", "和平里街", "安定路", "望京街", "石榴园路"};
constexpr std::array<std::string_view, 6> kRemarks = {"班长",     "学习委员", "体育委员",
                                                      "文艺委员", "转学生",   "走读"};

// A fixed-seed generator, so that a given number of students always gives the same
// school on every machine.
class Random {
 public:
  // A state of 0 would stay 0 through all the shifts and exclusive-ors; the added 1 lets seed 0
  // start at 1.
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  std::uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // Gives 0 to bound - 1. A bound of 0 is not allowed, since it would divide by zero.
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }

 private:
  std::uint64_t state_;
};

template <std::size_t N>
std::string_view pick(Random& random, const std::array<std::string_view, N>& items) {
  return items[random.below(N)];
}

std::string personName(Random& random) {
  std::string name(pick(random, kSurnames));
  name += pick(random, kGivenChars);
  // Two of the three possible draws add a second given character, so about two names in three have
  // three characters.
  if (random.below(3) != 0) name += pick(random, kGivenChars);
  return name;
}

std::string twoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// Grade 0, index 0 gives "101" and grade 5, index 9 gives "610". With more than 99 classes in a
// grade the numbers would run into those of the next grade.
std::string classNo(int grade, int index) { return std::to_string((grade + 1) * 100 + index + 1); }

}  // namespace

void GenerateSampleSchool(std::size_t students,
                          const std::function<void(const char* table, SampleRow row)>& sink) {
  // The number of students is the seed, so a school of 500 is not the first part of a school of
  // 3000. With 0 students the classes, courses and plans are still produced.
  Random random(students);
  for (int grade = 0; grade < 6; ++grade)
    for (int index = 0; index < kClassesPerGrade; ++index)
      sink("class_Info", {classNo(grade, index), kGrades[grade], personName(random),
                          std::to_string(grade + 1) + twoDigits(index + 1)});
  for (std::size_t i = 0; i < kCourses.size(); ++i)
    sink("course_Info",
         {std::to_string(i + 1), kCourses[i].name, kCourses[i].type, kCourses[i].description});
  for (int grade = 0; grade < 6; ++grade)
    for (int course : kPlans[grade])
      sink("gradecourse_Info", {kGrades[grade], kCourses[course].name});

  const std::size_t classCount = 6 * kClassesPerGrade;
  // Students are dealt to the 60 classes in turn, so class sizes differ by at most one. Student 25
  // gets grade 25 / 10 = 2 and index 5, which is class 306; student 60 starts again at class 101.
  for (std::size_t i = 0; i < students; ++i) {
    const int grade = static_cast<int>(i % classCount) / kClassesPerGrade;
    const int index = static_cast<int>(i % classCount) % kClassesPerGrade;
    // Junior grades start at 12, senior ones at 15.
    const int startYear = kSchoolYear - (grade % 3);
    // For a senior grade the starting year is that of the senior stage. Grade 4 started in 2026 -
    // 1 = 2025, so its students were born in 2010 or 2009.
    const int bornYear = startYear - (grade < 3 ? 12 : 15) - static_cast<int>(random.below(2));
    char id[32];
    // Starting year, grade and running number: i = 25 gives 2024, 03 and 0000026. The running
    // number keeps the ids distinct, and since 7 is a minimum width, larger counts lengthen the id
    // instead of repeating one.
    std::snprintf(id, sizeof id, "%04d%02d%07zu", startYear, grade + 1, i + 1);
    const std::string name = personName(random);
    // Eleven digits in all: a 1, a digit from 3 to 9, then nine free ones.
    std::string phone = {'1', static_cast<char>('3' + random.below(7))};
    for (int digit = 0; digit < 9; ++digit) phone += static_cast<char>('0' + random.below(10));
    std::string address(pick(random, kDistricts));
    address += pick(random, kStreets);
    address += std::to_string(1 + random.below(300)) + "号";
    std::string remark = random.below(8) == 0 ? std::string(pick(random, kRemarks)) : "";
    sink("student_Info",
         {id, name, random.below(2) ? "男" : "女",
          std::to_string(bornYear) + "-" + twoDigits(1 + static_cast<int>(random.below(12))) + "-" +
              twoDigits(1 + static_cast<int>(random.below(28))),
          classNo(grade, index), phone, std::to_string(startYear) + "-09-01", address, remark});
    // Three courses in four exams make twelve results per student, so 3000 students give 36000
    // rows.
    for (const char* exam : kExams)
      for (int course : kExamCourses) {
        // Mostly between 60 and 100, a few below.
        const int score = 100 - static_cast<int>((random.below(41) + random.below(41)) / 2 +
                                                 random.below(8) * (random.below(5) == 0));
        // The score lies between 53 and 100: the halved sum of two draws takes off at most 40, and
        // in about one case in five a further draw takes off up to 7.
        sink("result_Info",
             {exam, id, name, classNo(grade, index), kCourses[course].name, std::to_string(score)});
      }
  }
}

namespace {

// The tables that must be empty beforehand and whose statistics are refreshed afterwards.
// user_Info is not among them, so a database that already has login users is accepted.
constexpr std::array<const char*, 5> kRecordTables = {
    "class_Info", "course_Info", "gradecourse_Info", "student_Info", "result_Info"};

}  // namespace

WrittenSchool WriteSampleSchool(data::odbc::Connection& connection, std::size_t students) {
  for (const char* table : kRecordTables)
    if (data::CountRows(connection, table) > 0)
      throw std::runtime_error(std::string("数据库中已有数据（") + table +
                               " 不是空的），示例学校只写入空数据库");

  // Begun after the checks for empty tables and before the first inserter exists, so all the rows
  // belong to one transaction.
  data::ConnectionTransaction transaction(connection);
  std::map<std::string, std::unique_ptr<data::BulkInsert>> inserters;
  // Covers the tables of the schema, including those the sample gives no rows.
  for (const data::TableDefinition& table : data::Tables())
    inserters[table.name] = std::make_unique<data::BulkInsert>(connection, table);
  WrittenSchool written;
  GenerateSampleSchool(students, [&](const char* table, SampleRow row) {
    // Using at() makes a table name the schema lacks throw, where the index operator would add a
    // null inserter and then use it.
    inserters.at(table)->Add(data::Row(row.begin(), row.end()));
    ++written.rows[table];
  });
  // Each inserter is finished before the commit. The map goes by table name, not by the order in
  // which the rows were generated.
  for (auto& [table, inserter] : inserters) inserter->Finish();
  transaction.Commit();
  // Comes after the commit, so a failure here leaves the written school in place.
  written.statistics =
      data::RefreshStatistics(connection, {kRecordTables.begin(), kRecordTables.end()});
  return written;
}

}  // namespace velmora::admin
