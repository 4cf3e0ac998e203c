#include "frm_inquiresinfo.h"

#include "data/date_text.h"

namespace velmora {

frmInquiresinfo::frmInquiresinfo(QWidget* parent)
    : QueryForm(
          {
              QStringLiteral("frmInquiresinfo"),
              QStringLiteral("查询学籍信息"),
              "student_Info",
              "student_ID",
              {{
                  {QStringLiteral("按学号："), QStringLiteral("txtSID"), "student_ID",
                   QStringLiteral("学号不能为空"), true},
                  {QStringLiteral("按姓名："), QStringLiteral("txtName"), "student_Name",
                   QStringLiteral("姓名不能为空")},
                  {QStringLiteral("按班号："), QStringLiteral("txtClassno"), "class_No",
                   QStringLiteral("班号不能为空")},
              }},
              {
                  {QStringLiteral("学号"), 0},
                  {QStringLiteral("姓名"), 1},
                  {QStringLiteral("性别"), 2},
                  {QStringLiteral("出生日期"), 3, data::ShowDate},
                  {QStringLiteral("班号"), 4},
                  {QStringLiteral("联系电话"), 5},
                  {QStringLiteral("入校日期"), 6, data::ShowDate},
                  {QStringLiteral("家庭住址"), 7},
              },
          },
          parent) {}

}  // namespace velmora
