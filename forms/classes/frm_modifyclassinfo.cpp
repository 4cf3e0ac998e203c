/*
 * Sets up the class browser on the class store and supplies the fields it shows. Paging, saving
 * and deleting are left to the base class, which calls back through editHook().
 */
#include "frm_modifyclassinfo.h"

#include <QComboBox>
#include <QLineEdit>

#include "class_fields.h"
#include "data/class_store.h"
#include "forms/common/combo_lists.h"
#include "forms/common/fixed_lists.h"

namespace velmora {

frmModifyclassinfo::frmModifyclassinfo(QWidget* parent)
    : KeyedRecordBrowser(data::ClassStore(),
                         {QStringLiteral("修改班级信息"), QStringLiteral("查看班级信息")},
                         {QStringLiteral("请先修改班级信息"), QStringLiteral("修改班级信息成功！"),
                          QStringLiteral("警告")},
                         parent) {
  setObjectName(QStringLiteral("frmModifyclassinfo"));
  fields = new ClassFields(this);
  setFields(fields, fields->bindings());
  // Comes last, so that the fields are created and bound before the records are loaded.
  load();
}

void frmModifyclassinfo::editHook() { AppendItems(fields->comboGrade, Grades()); }

}  // namespace velmora
