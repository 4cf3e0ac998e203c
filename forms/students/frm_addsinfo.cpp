#include "frm_addsinfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/common/add_form_checks.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/field_binding.h"
#include "forms/common/fixed_lists.h"
#include "forms/common/lookups.h"
#include "forms/common/message_box.h"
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
  const auto numberTaken = [this](const std::vector<std::string>& key) {
    return KeyIsTaken(this, "select * from student_Info where student_ID = ?", key);
  };
  if (!RunChecks(this, AddFormChecks(this, "student_Info", fields->bindings(), numberTaken,
                                     {.keyFocus = fields->txtSID})))
    return;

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
