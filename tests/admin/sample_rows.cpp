/*
 * Builds one fixed set of awkward rows and moves rows into and out of a test database. A test
 * stores SampleRows through InsertRows, then reads tables with SortedRows, whose fixed order lets
 * two databases be compared with plain equality. InsertStudentWithResult and ResultsWithoutStudent
 * work as a pair for reads made during a write: the first commits two linked rows together, and
 * the second counts results that a torn read would leave without their student. Functions that
 * touch the database open their own connection, so they take no part in a caller's transaction.
 */
#include "sample_rows.h"

#include <algorithm>
#include <memory>
#include <set>

#include "data/connection_transaction.h"
#include "data/odbc.h"
#include "data/password_hash.h"
#include "data/record_set.h"

namespace velmora::test {

namespace {

TableRows makeSampleRows() {
  // Only whole sentences are appended, so the text passes 100000 bytes without ending inside a
  // multi-byte character.
  std::string longText;
  while (longText.size() < 100000) longText += "第一行很长的备注，\"引号\"、逗号,和'单引号'。\r\n";
  TableRows tables;
  tables["user_Info"] = {{"admin", data::HashPassword("初始 密码")},
                         {" 王老师 ", "plain'pw\"{}%20;"}};
  tables["student_Info"] = {
      {"1001", "O'Neil \"小明\"", "男", "2008-09-01", "101", "138-0000", "2020-09-01",
       "上海市\r\n浦东新区, 1号", "短备注"},
      {"1002", "  张三  ", "女", "2008-1-2", "101", "", "2020-09-01", "北京\n", longText},
      {"1003", "李\t四\\", "", std::nullopt, "102", "a,b", "", "\"", std::nullopt},
  };
  tables["class_Info"] = {{"101", "初中一年级", "王 '老师'", "A-101"},
                          {"102", "高中三年级", std::nullopt, ""}};
  tables["course_Info"] = {{"1", "语文", "必修", "第一行\r\n第二行\n\n"},
                           {"2", "语文", "考查", " ,\"\" "}};
  // The same pair twice: a copy that drops duplicates comes out one row short.
  tables["gradecourse_Info"] = {{"初中一年级", "语文"}, {"初中一年级", "语文"}};
  std::vector<Row> results;
  // Row 21, for example, is a "2000期中" result of "s21" with a NULL course (21 % 7 is 0) and the
  // score "21 ", its blank kept because 21 % 3 is 0.
  for (int i = 0; i < 600; ++i)
    results.push_back({i % 2 ? "2000期中" : "2001期末", "s" + std::to_string(i),
                       "学生" + std::to_string(i), "101",
                       i % 7 ? std::optional<std::string>("数学") : std::nullopt,
                       std::to_string(i % 101) + (i % 3 ? "" : " ")});
  tables["result_Info"] = results;
  tables["schoolyear_Info"] = {{"2024", "2024-07-01 09:30:00", "admin"}};
  tables["graduate_Info"] = {{"0901", "毕业生", "女", "2006-05-06", " 301", "", "2018-09-01",
                              "南路\n1号", std::nullopt, "初中三年级", "2024"}};
  tables["graduateclass_Info"] = {{"301", "初中三年级", "李老师", std::nullopt, "2024"}};
  return tables;
}

}  // namespace

const TableRows& SampleRows() {
  static const TableRows tables = makeSampleRows();
  return tables;
}

void InsertRows(const std::string& connectionString, const TableRows& tables) {
  data::odbc::Connection connection(connectionString);
  for (const auto& [table, rows] : tables) {
    for (const Row& row : rows) {
      std::string marks;
      // A row of three values gives "?, ?, ?". No columns are named in the statement, so a row
      // needs a value for each column, in table order.
      for (std::size_t i = 0; i < row.size(); ++i) marks += i ? ", ?" : "?";
      data::odbc::Statement statement(connection);
      statement.execute("INSERT INTO " + table + " VALUES (" + marks + ")", row);
    }
  }
}

std::vector<Row> SortedRows(const std::string& connectionString, const std::string& table) {
  auto records = data::RecordSet::Open(std::make_shared<data::odbc::Connection>(connectionString),
                                       "select * from " + table, {});
  std::vector<Row> rows;
  for (records->MoveFirst(); !records->Eof(); records->MoveNext()) {
    Row row;
    for (std::size_t i = 0; i < records->FieldCount(); ++i)
      row.push_back(records->Fields(i).Value());
    rows.push_back(std::move(row));
  }
  // NULL sorts before empty text, and text by its bytes, whatever collation the engine uses.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void InsertStudentWithResult(const std::string& connectionString) {
  try {
    data::odbc::Connection connection(connectionString);
    data::ConnectionTransaction transaction(connection);
    connection.execute(
        "insert into student_Info values ('s-new', '新生', '女', '2010-01-01', '101', '1', "
        "'2022-09-01', 'x', '')");
    connection.execute(
        "insert into result_Info values ('2022期中', 's-new', '新生', '101', '语文', '90')");
    // An exception from either insert skips this commit.
    transaction.Commit();
  } catch (const data::DbError&) {
    // kept out by a reader's lock until its timeout: stored neither
  }
}

std::size_t ResultsWithoutStudent(const std::vector<Row>& students,
                                  const std::vector<Row>& results) {
  // Counts results, not students: two results of one absent student count as 2.
  std::set<std::optional<std::string>> known;
  for (const Row& student : students) known.insert(student.at(0));
  return static_cast<std::size_t>(std::count_if(
      results.begin(), results.end(), [&](const Row& r) { return !known.contains(r.at(1)); }));
}

}  // namespace velmora::test
