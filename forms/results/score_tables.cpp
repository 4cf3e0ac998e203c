/*
 * Turns the computed figures of a class, a grade or one student into display texts: titles, table
 * rows, rank lines and notes. Its functions keep no state; each builds its result from its
 * arguments alone. Cells carry no column name, so the title functions and the row functions must
 * keep the same column order. LeftOutText and StudentNotes build their lines with the same two
 * helpers, so a case reads alike below a table and on a student's card.
 */
#include "score_tables.h"

namespace velmora {

namespace {

constexpr int kMostCaseLines = 5;

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

QString duplicateLine(const data::LeftOut::Duplicate& duplicate) {
  return QStringLiteral("学号 %1 的 %2 成绩有 %3 个，未计入统计，请在“修改成绩信息”中处理。")
      .arg(text(duplicate.studentId), text(duplicate.course))
      .arg(duplicate.held);
}

QString repeatedLine(const data::LeftOut::Repeated& repeated) {
  return QStringLiteral(
             "学号 %1 在班级名单中有 %2 条学籍记录，按一人统计，请在“修改学籍信息”中处理。")
      .arg(text(repeated.studentId))
      .arg(repeated.rows);
}

std::string count(std::size_t n) { return std::to_string(n); }

}  // namespace

std::vector<std::string> ClassTableTitles(const data::ClassTable& table) {
  std::vector<std::string> titles = {"学号", "姓名"};
  titles.insert(titles.end(), table.courses.begin(), table.courses.end());
  titles.insert(titles.end(), {"总分", "平均分", "名次", "年级名次"});
  return titles;
}

std::string CellText(const data::ResultCell& cell) {
  return cell.kind == data::ResultCell::Kind::Duplicate ? "重复" : cell.text;
}

// A number repeated in the class list can bring several names; one name comes out without a
// separator, none as an empty text.
QString StudentName(const data::ClassTable::Line& student) {
  QStringList names;
  for (const std::string& name : student.names) names.append(text(name));
  return names.join(QStringLiteral("／"));
}

// rankOrder() gives indexes into table.students, so the rows follow it and not the order of the
// list itself.
TextRows ClassTableRows(const data::ClassTable& table) {
  TextRows rows;
  for (std::size_t s : table.rankOrder()) {
    const data::ClassTable::Line& student = table.students[s];
    std::vector<std::string> row = {student.id, StudentName(student).toStdString()};
    for (const data::ResultCell& cell : student.cells) row.push_back(CellText(cell));
    // Rank 0 stands for no rank and leaves the cell blank, so that no "0" shows.
    row.insert(row.end(), {student.total, student.average, student.rank ? count(student.rank) : "",
                           student.gradeRank ? count(student.gradeRank) : ""});
    rows.push_back(std::move(row));
  }

  using Figure = std::string (*)(const data::ScoreFigures&);
  // The order matters: the first four figures are also worked out for the totals, the last two are
  // not. The lambdas capture nothing, which lets them convert to the plain function pointer
  // Figure.
  const std::pair<const char*, Figure> summaries[] = {
      {"人数", [](const data::ScoreFigures& f) { return count(f.count()); }},
      {"平均分", [](const data::ScoreFigures& f) { return f.average(); }},
      {"最高分", [](const data::ScoreFigures& f) { return f.highest(); }},
      {"最低分", [](const data::ScoreFigures& f) { return f.lowest(); }},
      {"及格率", [](const data::ScoreFigures& f) { return f.passRate(); }},
      {"优秀率", [](const data::ScoreFigures& f) { return f.goodRate(); }},
  };
  // Ties the list to the constant in the header: adding a figure here without raising
  // kClassSummaryRows does not compile.
  static_assert(std::size(summaries) == kClassSummaryRows);
  for (std::size_t i = 0; i < std::size(summaries); ++i) {
    const auto& [caption, figure] = summaries[i];
    std::vector<std::string> row = {"", caption};
    for (const data::ScoreFigures& course : table.figures) row.push_back(figure(course));
    // Rates of totals mean nothing: a total has no pass line.
    row.push_back(i < 4 ? figure(table.totals) : "");
    // Blanks under 平均分, 名次 and 年级名次 keep the row as wide as the titles. With three courses that is
    // 2 + 3 + 1 + 3 = 9 cells, against 2 + 3 + 4 titles.
    row.insert(row.end(), {"", "", ""});
    rows.push_back(std::move(row));
  }
  return rows;
}

// The number of people counts every line of the class, ranked or not: rank 38 in a class of 40
// lines, two of them unranked, still reads "第 38 名，共 40 人".
QString RankText(const data::ClassTable& table, const data::ClassTable::Line& student) {
  if (student.rank == 0) return QStringLiteral("班级名次：—");
  return QStringLiteral("班级名次：第 %1 名，共 %2 人")
      .arg(student.rank)
      .arg(table.students.size());
}

QString GradeRankText(const data::ClassTable& table, const data::ClassTable::Line& student) {
  if (student.gradeRank == 0) return QStringLiteral("年级名次：—");
  return QStringLiteral("年级名次：第 %1 名，共 %2 人")
      .arg(student.gradeRank)
      .arg(table.gradeStudents);
}

std::vector<std::string> GradeTableTitles() {
  return {"课程", "班号", "人数", "平均分", "最高分", "最低分", "及格率", "优秀率"};
}

TextRows GradeTableRows(const data::GradeTable& table) {
  TextRows rows;
  for (const data::GradeTable::Row& row : table.rows) {
    const data::ScoreFigures& f = row.figures;
    // A row without a class number is the one for the whole grade.
    rows.push_back({row.course, row.classNo.value_or("全年级"), count(f.count()), f.average(),
                    f.highest(), f.lowest(), f.passRate(), f.goodRate()});
  }
  return rows;
}

QString LeftOutText(const data::LeftOut& leftOut) {
  QString first;
  if (leftOut.notNumeric)
    first = QStringLiteral("%1 个成绩不是数字，未计入统计。").arg(leftOut.notNumeric);
  QStringList marks;
  // leftOut.marked runs parallel to kScoreMarks: the count at m belongs to the mark at m, and a
  // mark with a count of 0 is not named.
  for (std::size_t m = 0; m < data::kScoreMarks.size(); ++m)
    if (leftOut.marked[m])
      marks.append(QStringLiteral("%1 %2 人")
                       .arg(QString::fromUtf8(data::kScoreMarks[m].data(),
                                              static_cast<qsizetype>(data::kScoreMarks[m].size())))
                       .arg(leftOut.marked[m]));
  // The marks go on the same line as the count of non-numeric results, or make up the line when
  // that count is 0.
  first += marks.join(QStringLiteral("，"));

  QStringList cases;
  for (const auto& repeated : leftOut.repeated) cases.append(repeatedLine(repeated));
  for (const auto& duplicate : leftOut.duplicates) cases.append(duplicateLine(duplicate));
  QStringList lines;
  if (!first.isEmpty()) lines.append(first);
  // Repeated numbers were added first, so duplicates are the first to be cut. Seven cases give
  // five lines and then "等 7 处"; exactly five give no closing line.
  lines += cases.mid(0, kMostCaseLines);
  if (cases.size() > kMostCaseLines) lines.append(QStringLiteral("等 %1 处").arg(cases.size()));
  return lines.join(QLatin1Char('\n'));
}

// Not cut at kMostCaseLines: the card gets every line about the student, even one that LeftOutText
// dropped.
QStringList StudentNotes(const data::LeftOut& leftOut, const std::string& studentId) {
  QStringList lines;
  for (const auto& repeated : leftOut.repeated)
    if (repeated.studentId == studentId) lines.append(repeatedLine(repeated));
  for (const auto& duplicate : leftOut.duplicates)
    if (duplicate.studentId == studentId) lines.append(duplicateLine(duplicate));
  return lines;
}

}  // namespace velmora
