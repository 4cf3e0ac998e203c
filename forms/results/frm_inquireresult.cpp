/*
 * Describes the result query to QueryForm as plain data: the store, the order column, the criteria
 * and the grid columns; the form adds no behaviour of its own.
 */
#include "frm_inquireresult.h"

#include "data/result_store.h"

namespace velmora {

// Criteria name their columns by field name, whereas the grid columns go by position, 0 to 5. The
// positions must therefore follow the order of the fields in the records, or values appear under
// the wrong title.
frmInquireresult::frmInquireresult(QWidget* parent)
    : QueryForm(
          {
              QStringLiteral("frmInquireresult"),
              QStringLiteral("查询成绩信息"),
              &data::ResultStore(),
              "student_ID",
              {{
                  {QStringLiteral("按学号："), QStringLiteral("txtSID"), "student_ID",
                   QStringLiteral("学号不能为空"), true},
                  {QStringLiteral("按姓名："), QStringLiteral("txtName"), "student_Name",
                   QStringLiteral("姓名不能为空")},
                  {QStringLiteral("按课程："), QStringLiteral("txtCourse"), "course_Name",
                   QStringLiteral("课程不能为空")},
              }},
              {
                  {QStringLiteral("考试编号"), 0},
                  {QStringLiteral("学号"), 1, nullptr, ResultGridModel::Kind::Identifier},
                  {QStringLiteral("姓名"), 2},
                  {QStringLiteral("班号"), 3, nullptr, ResultGridModel::Kind::Identifier},
                  {QStringLiteral("课程名称"), 4},
                  {QStringLiteral("分数"), 5, nullptr, ResultGridModel::Kind::Number},
              },
          },
          parent) {}

}  // namespace velmora
