#include "frm_addresult.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/common/checks.h"
#include "forms/common/class_cascade.h"
#include "forms/common/combo_lists.h"
#include "forms/common/control_text.h"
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
  if (!RunChecks(this, fields->checks())) return;

  auto holders = OpenOrWarn(
      this, "select * from result_Info where exam_No = ? and student_ID = ? and course_Name = ?",
      {ControlText(fields->comboExamtype).toStdString(),
       ControlText(fields->comboSID).toStdString(),
       ControlText(fields->comboCourse).toStdString()});
  if (!holders) return;
  if (!holders->Eof()) {
    holders->Close();
    WarningBox(this, QStringLiteral("有相同纪录，请重新输入信息!"));
    return;
  }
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
