#include "frm_addclassinfo.h"

#include <QComboBox>

#include "class_fields.h"
#include "data/class_store.h"
#include "forms/common/fixed_lists.h"

namespace velmora {

// The scan for the number reads every class; the new one goes in through it.
frmAddclassinfo::frmAddclassinfo(QWidget* parent)
    : AddForm(parent, {.objectName = "frmAddclassinfo",
                       .caption = QStringLiteral("添加班级信息"),
                       .store = &data::ClassStore(),
                       .success = QStringLiteral("添加班级信息成功！"),
                       .successCaption = QStringLiteral("添加班级信息"),
                       .after = AfterAdd::StaysOpen}) {
  auto* fields = new ClassFields(this);
  setFields(fields, fields->bindings());

  fields->comboGrade->addItems(Grades());
  // Filling the list selected its first grade; the grade starts unchosen.
  fields->comboGrade->setCurrentIndex(-1);
}

}  // namespace velmora
