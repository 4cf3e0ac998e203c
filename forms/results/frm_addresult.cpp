/*
 * Builds the form for adding one result from shared parts: AddForm gets the store and the texts,
 * ResultFields the controls with their bindings, and ClassCascade ties the student and course
 * lists to the class picked.
 */
#include "frm_addresult.h"

#include <QComboBox>

#include "data/class_store.h"
#include "data/result_store.h"
#include "forms/common/class_cascade.h"
#include "forms/common/combo_lists.h"
#include "forms/common/fixed_lists.h"
#include "forms/common/lookups.h"
#include "result_fields.h"

namespace velmora {

// The lookup of the exam, student and course; the new result goes in through it.
frmAddresult::frmAddresult(QWidget* parent)
    : AddForm(parent, {.objectName = "frmAddresult",
                       .caption = QStringLiteral("添加成绩信息"),
                       .store = &data::ResultStore(),
                       .success = QStringLiteral("添加成绩成功！"),
                       .okName = "cmdOk",
                       .cancelName = "cmdCancel"}) {
  auto* fields = new ResultFields(this);
  setFields(fields, fields->bindings(), {.blanksMoveFocus = false});

  new ClassCascade(this, fields->cascadeControls(), ClassCascade::Lists::Replaced);
  // ColumnTexts picks the column by name from the full class rows. If it yields nothing, the class
  // list stays empty and the form still opens.
  if (const auto classes =
          ColumnTexts(this, data::ClassStore().AllRows(), {}, std::string_view("class_No")))
    AppendItems(fields->comboClassno, *classes);
  AppendItems(fields->comboExamtype, ExamNumbers());
}

}  // namespace velmora
