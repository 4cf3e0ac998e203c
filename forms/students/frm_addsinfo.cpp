#include "frm_addsinfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/common/checks.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/field_binding.h"
#include "forms/common/fixed_lists.h"
#include "forms/common/lookups.h"
#include "forms/common/message_box.h"
#include "forms/common/text.h"
#include "student_fields.h"

namespace velmora {

frmAddsinfo::frmAddsinfo(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmAddsinfo"));
  setWindowTitle(QStringLiteral("添加学籍信息"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(FieldFont());

  fields = new StudentFields(this);
  Command1 = NewPushButton(QStringLiteral("Command1"), QStringLiteral("确定添加"), this);
  Command2 = NewPushButton(QStringLiteral("Command2"), QStringLiteral("取消添加"), this);
  auto* column = new QVBoxLayout(this);
  column->addWidget(fields);
  column->addLayout(CentredButtonRow({Command1, Command2}));

  connect(Command1, &QPushButton::clicked, this, &frmAddsinfo::onCommand1Clicked);
  connect(Command2, &QPushButton::clicked, this, &frmAddsinfo::onCommand2Clicked);

  fields->comboSex->addItems(Sexes());
  // Every class, in the order delivered and duplicates kept, however many there are.
  if (auto classes = ColumnTexts(this, "select * from class_Info ", {}, 0))
    fields->comboClassNo->addItems(*classes);
  // Filling a list selects its first item; both start unchosen.
  fields->comboSex->setCurrentIndex(-1);
  fields->comboClassNo->setCurrentIndex(-1);
}

void frmAddsinfo::onCommand1Clicked() {
  const bool valid =
      RunChecks(this, {
                          RequireFilled(fields->txtSID, QStringLiteral("请输入学号！")),
                          RequireFilled(fields->txtName, QStringLiteral("请输入姓名！")),
                          RequireFilled(fields->comboSex, QStringLiteral("请选择性别！")),
                          RequireFilled(fields->txtBorndate, QStringLiteral("请输入出生日期！")),
                          RequireFilled(fields->comboClassNo, QStringLiteral("请选择班号！")),
                          RequireFilled(fields->txtTel, QStringLiteral("请输入联系电话！")),
                          RequireFilled(fields->txtRudate, QStringLiteral("请输入入校日期！")),
                          RequireFilled(fields->txtAddress, QStringLiteral("请输入家庭住址！")),
                          RequireNumber(fields->txtSID, QStringLiteral("请输入数字！"), nullptr),
                      });
  if (!valid || !KeyIsFree(this, "select * from student_Info where student_ID = ?",
                           {TrimBlanks(fields->txtSID->text()).toStdString()},
                           QStringLiteral("学号重复，请重新输入！"), fields->txtSID))
    return;
  const bool dated = RunChecks(
      this,
      {
          RequireDate(fields->txtBorndate,
                      QStringLiteral("出生时间应输入日期格式（yyyy-mm-dd）！")),
          RequireDate(fields->txtRudate, QStringLiteral("入校时间应输入日期格式（yyyy-mm-dd）！")),
      });
  if (!dated) return;

  auto students = OpenOrWarn(this, "select * from student_Info");
  if (!students) return;
  try {
    AppendRecord(*students, fields->bindings());
  } catch (const data::DbError& error) {
    ShowDbError(this, error);
    return;
  }
  WarningBox(this, QStringLiteral("添加学籍信息成功！"));
  students->Close();
  hide();
}

void frmAddsinfo::onCommand2Clicked() { close(); }

}  // namespace velmora
