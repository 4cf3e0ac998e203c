#include "frm_addclassinfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "class_fields.h"
#include "forms/common/add_form_checks.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/fixed_lists.h"
#include "forms/common/lookups.h"
#include "forms/common/message_box.h"

namespace velmora {

frmAddclassinfo::frmAddclassinfo(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmAddclassinfo"));
  setWindowTitle(QStringLiteral("添加班级信息"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(FieldFont());

  fields = new ClassFields(this);
  Command1 = NewPushButton(QStringLiteral("Command1"), QStringLiteral("确认添加"), this);
  Command2 = NewPushButton(QStringLiteral("Command2"), QStringLiteral("取消添加"), this);
  auto* column = new QVBoxLayout(this);
  column->addWidget(fields);
  column->addLayout(CentredButtonRow({Command1, Command2}));

  connect(Command1, &QPushButton::clicked, this, &frmAddclassinfo::onCommand1Clicked);
  connect(Command2, &QPushButton::clicked, this, &frmAddclassinfo::onCommand2Clicked);

  fields->comboGrade->addItems(Grades());
  // Filling the list selected its first grade; the grade starts unchosen.
  fields->comboGrade->setCurrentIndex(-1);
}

void frmAddclassinfo::onCommand1Clicked() {
  // The scan for the number reads every class; the new one goes in through it.
  std::unique_ptr<data::RecordSet> classes;
  const auto numberTaken = [this, &classes](const std::vector<std::string>& key) {
    classes = OpenOrWarn(this, "select * from class_Info ");
    return classes ? std::optional(HoldsTrimmed(*classes, 0, QString::fromStdString(key[0])))
                   : std::nullopt;
  };
  if (!RunChecks(this, AddFormChecks(this, "class_Info", fields->bindings(), numberTaken))) return;
  try {
    AppendRecord(*classes, fields->bindings());
  } catch (const data::DbError& error) {
    ShowDbError(this, error);
    return;
  }
  classes->Close();
  WarningBox(this, QStringLiteral("添加班级信息成功！"), QStringLiteral("添加班级信息"));
}

void frmAddclassinfo::onCommand2Clicked() { close(); }

}  // namespace velmora
