#pragma once

// How the figures of an exam read: the class table and the grade's table as rows of
// texts, a student's name and rank on the report card, and the lines below a table
// that say what the figures left out.

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "data/score_figures.h"

namespace velmora {

using TextRows = std::vector<std::vector<std::string>>;

// The rows of figures that end the class table: 人数, 平均分, 最高分, 最低分, 及格率,
// 优秀率.
inline constexpr int kClassSummaryRows = 6;

// 学号, 姓名, the courses, 总分, 平均分, 名次, 年级名次.
std::vector<std::string> ClassTableTitles(const data::ClassTable& table);
// A row per student by rank (the unranked last), then the rows of figures per course;
// the 总分 column holds the count, average, highest and lowest of the ranked totals.
TextRows ClassTableRows(const data::ClassTable& table);

// What a cell shows: the score, the mark or the stored text, "重复" for two or more
// results.
std::string CellText(const data::ResultCell& cell);
// Every name the class list holds for the number, joined by "／".
QString StudentName(const data::ClassTable::Line& student);
// "班级名次：第 r 名，共 n 人", or "班级名次：—" without a rank.
QString RankText(const data::ClassTable& table, const data::ClassTable::Line& student);
// "年级名次：第 r 名，共 n 人" (n the students of the grade), or "年级名次：—".
QString GradeRankText(const data::ClassTable& table, const data::ClassTable::Line& student);

// 课程, 班号, 人数, 平均分, 最高分, 最低分, 及格率, 优秀率.
std::vector<std::string> GradeTableTitles();
// The whole grade's rows name "全年级" as their class.
TextRows GradeTableRows(const data::GradeTable& table);

// Below a table: how many results were no number, the marks present, then one line per
// number held twice in a class list and per course held twice by a student (at most
// five, then how many there are in all). Empty when nothing was left out.
QString LeftOutText(const data::LeftOut& leftOut);
// The lines of LeftOutText about one student, for the student's card.
QStringList StudentNotes(const data::LeftOut& leftOut, const std::string& studentId);

}  // namespace velmora
