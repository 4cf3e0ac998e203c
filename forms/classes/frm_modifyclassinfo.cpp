/*
 * Sets up the class browser by giving its base class the query, the messages, the bound fields,
 * the checks and the duplicate-key lookup; the paging and saving lie in the base.
 */
#include "frm_modifyclassinfo.h"

#include <QComboBox>
#include <QLineEdit>

#include "class_fields.h"
#include "forms/common/combo_lists.h"
#include "forms/common/controls.h"
#include "forms/common/fixed_lists.h"

namespace velmora {

frmModifyclassinfo::frmModifyclassinfo(QWidget* parent)
    : KeyedRecordBrowser({QStringLiteral("修改班级信息"), QStringLiteral("查看班级信息"),
                          "select * from class_Info "},
                         {QStringLiteral("请先修改班级信息"), QStringLiteral("修改班级信息成功！"),
                          QStringLiteral("警告")},
                         parent) {
  setObjectName(QStringLiteral("frmModifyclassinfo"));
  fields = new ClassFields(this);
  setFields(fields, fields->bindings());
  // Loading comes last, after the fields have been created and handed over with their bindings.
  load();
}

void frmModifyclassinfo::editHook() { AppendItems(fields->comboGrade, Grades()); }

// The class number is tested for being filled before it is tested for being a number, so an empty
// box has its own message.
std::vector<Check> frmModifyclassinfo::checks() {
  return {
      RequireFilled(fields->txtClassno, QStringLiteral("请输入班号！")),
      RequireNumber(fields->txtClassno, QStringLiteral("请输入数字！"), nullptr),
      RequireFilled(fields->comboGrade, QStringLiteral("请选择年级！")),
      RequireFilled(fields->txtDirector, QStringLiteral("请输入班主任姓名！")),
      RequireFilled(fields->txtClassroom, QStringLiteral("请输入教室号码！")),
  };
}

// The 0 is the class number's position in the bindings, and the typed number takes the place of
// the `?` in the lookup.
RecordBrowser::DuplicateKey frmModifyclassinfo::key() {
  return {0, fields->txtClassno, "select * from class_Info where class_No = ?",
          QStringLiteral("班号重复，请重新输入！")};
}

}  // namespace velmora
