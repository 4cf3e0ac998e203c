/*
 * Describes the graduates query as data for QueryForm: the store, the sort order, three criteria
 * and the columns of the result. The only logic of its own is storedYears, handed over as a
 * function that supplies the years to choose from.
 */
#include "frm_inquiregraduates.h"

#include "data/date_text.h"
#include "data/graduate_store.h"
#include "data/school_year.h"
#include "forms/common/db_error_box.h"

namespace velmora {

namespace {

using Kind = ResultGridModel::Kind;

// Keeps the order in which the store gives the years. A DbError while loading the connection
// values, connecting or reading is shown over `parent` and ends in an empty list, not in an
// exception for the caller.
QStringList storedYears(QWidget* parent) {
  QStringList years;
  try {
    data::SchoolYearStore store(data::LoadConnectionValues());
    for (const std::string& year : store.GraduateYears())
      years.append(QString::fromStdString(year));
  } catch (const data::DbError& error) {
    ShowDbError(parent, error);
  }
  return years;
}

}  // namespace

// The initialisers go by position, so a criterion that needs a late value spells out those before
// it, as the year does to reach storedYears. The numbers beside the titles do not follow the order
// on show: 年级 and 毕业年份 carry 9 and 10 but stand right after 班号 with 4.
frmInquireGraduates::frmInquireGraduates(QWidget* parent)
    : QueryForm(
          {
              QStringLiteral("frmInquireGraduates"),
              QStringLiteral("查询毕业生"),
              &data::GraduateStore(),
              "graduate_Year desc, class_No, student_ID",
              {{
                  {QStringLiteral("按毕业年份："), QStringLiteral("comboYear"), "graduate_Year",
                   QStringLiteral("毕业年份不能为空"), true, nullptr, false, storedYears},
                  {QStringLiteral("按班号："), QStringLiteral("txtClassno"), "class_No",
                   QStringLiteral("班号不能为空")},
                  {QStringLiteral("按姓名："), QStringLiteral("txtName"), "student_Name",
                   QStringLiteral("姓名不能为空"), false, nullptr, true},
              }},
              {
                  {QStringLiteral("学号"), 0, nullptr, Kind::Identifier},
                  {QStringLiteral("姓名"), 1},
                  {QStringLiteral("性别"), 2},
                  {QStringLiteral("出生日期"), 3, data::ShowDate, Kind::Date},
                  {QStringLiteral("班号"), 4, nullptr, Kind::Identifier},
                  {QStringLiteral("年级"), 9},
                  {QStringLiteral("毕业年份"), 10, nullptr, Kind::Identifier},
                  {QStringLiteral("联系电话"), 5, nullptr, Kind::Identifier},
                  {QStringLiteral("入校日期"), 6, data::ShowDate, Kind::Date},
                  {QStringLiteral("家庭住址"), 7},
                  {QStringLiteral("备注"), 8},
              },
              true,
          },
          parent) {}

}  // namespace velmora
