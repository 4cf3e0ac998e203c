#include "frm_addsinfo.h"

#include <QComboBox>
#include <QLineEdit>

#include "data/class_store.h"
#include "data/student_store.h"
#include "forms/common/fixed_lists.h"
#include "forms/common/lookups.h"
#include "student_fields.h"

namespace velmora {

// The number is looked up on its own; the new student goes in through a record set
// of every student.
frmAddsinfo::frmAddsinfo(QWidget* parent)
    : AddForm(parent, {.objectName = "frmAddsinfo",
                       .caption = QStringLiteral("添加学籍信息"),
                       .store = &data::StudentStore(),
                       .appendThrough = data::kStudentsToAppendTo,
                       .success = QStringLiteral("添加学籍信息成功！"),
                       .after = AfterAdd::Hides,
                       .successBeforeClose = true,
                       .okCaption = QStringLiteral("确定添加")}) {
  auto* fields = new StudentFields(this);
  setFields(fields, fields->bindings(), {.keyFocus = fields->txtSID});

  fields->comboSex->addItems(Sexes());
  // Every class, in the order delivered and duplicates kept, however many there are.
  if (auto classes =
          ColumnTexts(this, data::ClassStore().AllRows(), {}, std::string_view("class_No")))
    fields->comboClassNo->addItems(*classes);
  // Filling a list selects its first item; both start unchosen.
  fields->comboSex->setCurrentIndex(-1);
  fields->comboClassNo->setCurrentIndex(-1);
}

}  // namespace velmora
