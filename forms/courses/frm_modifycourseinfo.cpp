/*
 * Supplies the course-specific parts of a record browser: texts, query, fields, checks and
 * duplicate rule. The constructor gives the base its texts and the bound fields and then starts it
 * with load(); the three overrides are there for the base to call while a record is edited.
 */
#include "frm_modifycourseinfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "course_fields.h"
#include "forms/common/combo_lists.h"
#include "forms/common/controls.h"
#include "forms/common/fixed_lists.h"

namespace velmora {

frmModifycourseinfo::frmModifycourseinfo(QWidget* parent)
    : KeyedRecordBrowser({QStringLiteral("修改课程信息"), QStringLiteral("查看课程信息"),
                          "select * from course_Info "},
                         {QStringLiteral("请先修改课程信息"), QStringLiteral("修改课程信息成功！"),
                          QStringLiteral("警告")},
                         parent) {
  setObjectName(QStringLiteral("frmModifycourseinfo"));
  fields = new CourseFields(this);
  // Bound before load(), so the base already knows the fields when it starts on the records.
  setFields(fields, fields->bindings());
  load();
}

void frmModifycourseinfo::editHook() { AppendItems(fields->comboCoursetype, CourseTypes()); }

// The number has two entries, filled before numeric, so that a missing number and a wrong one each
// have their own message.
std::vector<Check> frmModifycourseinfo::checks() {
  return {
      RequireFilled(fields->txtCourseno, QStringLiteral("请输入课程编号！")),
      RequireNumber(fields->txtCourseno, QStringLiteral("课程编号请输入数字！"),
                    fields->txtCourseno),
      RequireFilled(fields->txtCoursename, QStringLiteral("请输入课程名称！")),
      RequireFilled(fields->comboCoursetype, QStringLiteral("请选择课程类型！")),
      RequireFilled(fields->txtCoursedes, QStringLiteral("请输入课程描述信息！")),
  };
}

// 0 is the course number's position in the bindings, and the query's one placeholder stands for
// that number.
RecordBrowser::DuplicateKey frmModifycourseinfo::key() {
  return {0, fields->txtCourseno, "select * from course_Info where course_No = ?",
          QStringLiteral("课程编号重复，请重新输入！")};
}

}  // namespace velmora
