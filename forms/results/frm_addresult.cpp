#include "frm_addresult.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/common/add_form_checks.h"
#include "forms/common/class_cascade.h"
#include "forms/common/combo_lists.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/fixed_lists.h"
#include "forms/common/lookups.h"
#include "forms/common/message_box.h"
#include "result_fields.h"

namespace velmora {

frmAddresult::frmAddresult(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmAddresult"));
  setWindowTitle(QStringLiteral("添加成绩信息"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(FieldFont());

  fields = new ResultFields(this);
  cmdOk = NewPushButton(QStringLiteral("cmdOk"), QStringLiteral("确认添加"), this);
  cmdCancel = NewPushButton(QStringLiteral("cmdCancel"), QStringLiteral("取消添加"), this);
  auto* column = new QVBoxLayout(this);
  column->addWidget(fields);
  column->addLayout(CentredButtonRow({cmdOk, cmdCancel}));

  new ClassCascade(this, fields->cascadeControls(), ClassCascade::Lists::Replaced);
  connect(cmdOk, &QPushButton::clicked, this, &frmAddresult::onOkClicked);
  connect(cmdCancel, &QPushButton::clicked, this, &frmAddresult::onCancelClicked);

  if (const auto classes =
          ColumnTexts(this, "select * from class_Info ", {}, std::string_view("class_No")))
    AppendItems(fields->comboClassno, *classes);
  AppendItems(fields->comboExamtype, ExamNumbers());
}

void frmAddresult::onOkClicked() {
  // The lookup of the exam, student and course; the new result goes in through it.
  std::unique_ptr<data::RecordSet> holders;
  const auto resultTaken = [this, &holders](const std::vector<std::string>& key) {
    holders = OpenOrWarn(
        this, "select * from result_Info where exam_No = ? and student_ID = ? and course_Name = ?",
        key);
    return holders ? std::optional(!holders->Eof()) : std::nullopt;
  };
  if (!RunChecks(this, AddFormChecks(this, "result_Info", fields->bindings(), resultTaken,
                                     {.blanksMoveFocus = false})))
    return;
  try {
    AppendRecord(*holders, fields->bindings());
  } catch (const data::DbError& error) {
    ShowDbError(this, error);
    return;
  }
  holders->Close();
  WarningBox(this, QStringLiteral("添加成绩成功！"));
  close();
}

void frmAddresult::onCancelClicked() { close(); }

}  // namespace velmora
