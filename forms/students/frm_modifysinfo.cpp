/*
 * Lets the user browse and change stored students, supplying KeyedRecordBrowser with what is
 * particular to them: captions, the statement, the fields and the rules a record must meet. The
 * rules come in three parts, checks(), key() and checksAfterDuplicate(), which split them around
 * the search for a duplicate number.
 */
#include "frm_modifysinfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "student_fields.h"

namespace velmora {

frmModifysinfo::frmModifysinfo(QWidget* parent)
    : KeyedRecordBrowser({QStringLiteral("修改学籍信息"), QStringLiteral("查看学籍信息"),
                          "select * from student_Info "},
                         {QStringLiteral("请先修改学籍信息"), QStringLiteral("修改学籍信息成功！"),
                          QStringLiteral("修改学籍信息")},
                         parent) {
  setObjectName(QStringLiteral("frmModifysinfo"));
  fields = new StudentFields(this);
  setFields(fields, fields->bindings());
  // Comes last, once the fields and their bindings are in place to receive a record.
  load();
}

// The numeric test follows all the tests for empty fields: with "abc" as number and no name, the
// missing name is reported first.
std::vector<Check> frmModifysinfo::checks() {
  return {
      RequireFilled(fields->txtSID, QStringLiteral("请输入学号！")),
      RequireFilled(fields->txtName, QStringLiteral("请输入姓名！")),
      RequireFilled(fields->comboSex, QStringLiteral("请选择性别！")),
      RequireFilled(fields->txtBorndate, QStringLiteral("请输入出生日期！")),
      RequireFilled(fields->comboClassNo, QStringLiteral("请选择班号！")),
      RequireFilled(fields->txtTel, QStringLiteral("请输入联系电话！")),
      RequireFilled(fields->txtRudate, QStringLiteral("请输入入校日期！")),
      RequireFilled(fields->txtAddress, QStringLiteral("请输入家庭住址！")),
      RequireNumber(fields->txtSID, QStringLiteral("学号请输入数字！"), fields->txtSID),
  };
}

// Position 0 is student_ID, the column the lookup searches.
RecordBrowser::DuplicateKey frmModifysinfo::key() {
  return {0, fields->txtSID, "select * from student_Info where student_ID = ?",
          QStringLiteral("学号重复，请重新输入！")};
}

std::vector<Check> frmModifysinfo::checksAfterDuplicate() {
  return {
      RequireDate(fields->txtBorndate, QStringLiteral("出生时间应输入日期格式（yyyy-mm-dd）！")),
      RequireDate(fields->txtRudate, QStringLiteral("入校时间应输入日期格式（yyyy-mm-dd）！")),
  };
}

}  // namespace velmora
