#include "frm_addcourseinfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "course_fields.h"
#include "forms/common/add_form_checks.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/fixed_lists.h"
#include "forms/common/lookups.h"
#include "forms/common/message_box.h"

namespace velmora {

frmAddcourseinfo::frmAddcourseinfo(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmAddcourseinfo"));
  setWindowTitle(QStringLiteral("添加课程信息"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(FieldFont());

  fields = new CourseFields(this);
  Command1 = NewPushButton(QStringLiteral("Command1"), QStringLiteral("确认添加"), this);
  Command2 = NewPushButton(QStringLiteral("Command2"), QStringLiteral("取消添加"), this);
  auto* column = new QVBoxLayout(this);
  column->addWidget(fields);
  column->addLayout(CentredButtonRow({Command1, Command2}));

  connect(Command1, &QPushButton::clicked, this, &frmAddcourseinfo::onCommand1Clicked);
  connect(Command2, &QPushButton::clicked, this, &frmAddcourseinfo::onCommand2Clicked);

  fields->comboCoursetype->addItems(CourseTypes());
  // Filling the list selected its first type; the type starts unchosen.
  fields->comboCoursetype->setCurrentIndex(-1);
}

void frmAddcourseinfo::onCommand1Clicked() {
  // The scan for the number reads every course; the new one goes in through it.
  std::unique_ptr<data::RecordSet> courses;
  const auto numberTaken = [this, &courses](const std::vector<std::string>& key) {
    courses = OpenOrWarn(this, "select * from course_Info ");
    return courses ? std::optional(HoldsTrimmed(*courses, 0, QString::fromStdString(key[0])))
                   : std::nullopt;
  };
  if (!RunChecks(this, AddFormChecks(
                           this, "course_Info", fields->bindings(), numberTaken,
                           {.keyFocus = fields->txtCourseno, .keyEmptied = {fields->txtCourseno}})))
    return;
  try {
    AppendRecord(*courses, fields->bindings());
  } catch (const data::DbError& error) {
    ShowDbError(this, error);
    return;
  }
  courses->Close();
  WarningBox(this, QStringLiteral("添加课程信息成功！"), QStringLiteral("添加课程信息"));
  close();
}

void frmAddcourseinfo::onCommand2Clicked() { close(); }

}  // namespace velmora
