/*
 * Supplies the parts of the record browser that are specific to exam results. The constructor
 * builds the fields, binds them and loads the first records; after that RecordBrowser calls the
 * overrides here to switch modes, fill the lists, check entries and show the table after a write.
 */
#include "frm_modifyresult.h"

#include <QComboBox>
#include <QPushButton>

#include "forms/common/combo_lists.h"
#include "forms/common/fixed_lists.h"
#include "forms/common/lookups.h"
#include "result_fields.h"

namespace velmora {

namespace {

const char* const kReread = "select * from result_Info";

}  // namespace

frmModifyresult::frmModifyresult(QWidget* parent)
    : RecordBrowser({QStringLiteral("修改成绩信息"), QStringLiteral("查看成绩信息"),
                     "select * from result_Info "},
                    {WriteStrategy::InPlace,
                     {},
                     QStringLiteral("修改成绩成功！"),
                     QStringLiteral("警告"),
                     kReread},
                    parent) {
  // The fields come first because the cascade and the bindings are taken from them, and load()
  // comes last, when the bindings are in place.
  setObjectName(QStringLiteral("frmModifyresult"));
  fields = new ResultFields(this);
  new ClassCascade(this, fields->cascadeControls(), ClassCascade::Lists::Appended);
  setFields(fields, fields->bindings());
  load();
}

void frmModifyresult::applyMode() {
  const bool editing = !notEditing;
  setNavigationEnabled(!editing);
  updateCommand->setEnabled(editing);
  cancelCommand->setEnabled(editing);
  SetBoundControlsEnabled(bindings(), editing);
}

// The mode is read back from the button applyMode() sets; isEnabledTo(this) ignores whether the
// window itself is disabled.
bool frmModifyresult::inEditMode() const { return updateCommand->isEnabledTo(this); }

void frmModifyresult::editHook() {
  AppendItems(fields->comboExamtype, ExamNumbers());
  if (const auto classes =
          ColumnTexts(this, "select * from class_Info ", {}, std::string_view("class_No")))
    AppendItems(fields->comboClassno, *classes);
}

std::vector<Check> frmModifyresult::checks() { return fields->checks(); }

void frmModifyresult::afterUpdateStored() {
  for (QComboBox* list :
       {fields->comboExamtype, fields->comboClassno, fields->comboSID, fields->comboCourse})
    ClearList(list);
}

void frmModifyresult::showAfterDelete() { reload(kReread, Position::Last); }

}  // namespace velmora
