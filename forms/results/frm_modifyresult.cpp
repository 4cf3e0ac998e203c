/*
 * Adapts RecordBrowser to exam results, with the controls and checks coming from ResultFields. The
 * base class calls the overrides to switch modes, fill the lists, check an edit and move on after
 * an Update or Delete.
 */
#include "frm_modifyresult.h"

#include <QComboBox>
#include <QPushButton>

#include "data/class_store.h"
#include "data/result_store.h"
#include "forms/common/combo_lists.h"
#include "forms/common/fixed_lists.h"
#include "forms/common/lookups.h"
#include "result_fields.h"

namespace velmora {

frmModifyresult::frmModifyresult(QWidget* parent)
    : RecordBrowser(data::ResultStore(),
                    {QStringLiteral("修改成绩信息"), QStringLiteral("查看成绩信息")},
                    {WriteStrategy::InPlace,
                     {},
                     QStringLiteral("修改成绩成功！"),
                     QStringLiteral("警告"),
                     data::kResultsReread},
                    parent) {
  setObjectName(QStringLiteral("frmModifyresult"));
  fields = new ResultFields(this);
  new ClassCascade(this, fields->cascadeControls(), ClassCascade::Lists::Appended);
  setFields(fields, fields->bindings());
  // Loading comes last, because records can be shown only through the bindings set just before.
  load();
}

void frmModifyresult::applyMode() {
  // Navigation runs opposite to the fields, so the record being edited cannot be paged away.
  const bool editing = !notEditing;
  setNavigationEnabled(!editing);
  updateCommand->setEnabled(editing);
  cancelCommand->setEnabled(editing);
  SetBoundControlsEnabled(bindings(), editing);
}

// The mode is read back from the button that applyMode sets. isEnabledTo ignores whether the form
// itself is disabled, so edit mode still counts as on then.
bool frmModifyresult::inEditMode() const { return updateCommand->isEnabledTo(this); }

void frmModifyresult::editHook() {
  AppendItems(fields->comboExamtype, ExamNumbers());
  if (const auto classes =
          ColumnTexts(this, data::ClassStore().AllRows(), {}, std::string_view("class_No")))
    AppendItems(fields->comboClassno, *classes);
}

std::vector<Check> frmModifyresult::checks() { return fields->checks(); }

void frmModifyresult::afterUpdateStored() {
  for (QComboBox* list :
       {fields->comboExamtype, fields->comboClassno, fields->comboSID, fields->comboCourse})
    ClearList(list);
}

void frmModifyresult::showAfterDelete() { reload(data::kResultsReread, Position::Last); }

}  // namespace velmora
