#include "frm_addcourseinfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "course_fields.h"
#include "forms/common/checks.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/fixed_lists.h"
#include "forms/common/lookups.h"
#include "forms/common/message_box.h"
#include "forms/common/text.h"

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
  const bool valid = RunChecks(
      this, {
                RequireFilled(fields->txtCourseno, QStringLiteral("请输入课程编号！")),
                RequireFilled(fields->txtCoursename, QStringLiteral("请输入课程名称！")),
                RequireFilled(fields->comboCoursetype, QStringLiteral("请选择课程类型！")),
                RequireFilled(fields->txtCoursedes, QStringLiteral("请输入课程描述信息！")),
                RequireNumber(fields->txtCourseno, QStringLiteral("请输入数字编号！"), nullptr),
            });
  if (!valid) return;

  const QString courseNo = TrimBlanks(fields->txtCourseno->text());
  auto courses = OpenOrWarn(this, "select * from course_Info ");
  if (!courses) return;
  try {
    if (HoldsTrimmed(*courses, 0, courseNo)) {
      WarningBox(this, QStringLiteral("课程编号已经存在，请重新输入课程编号！"));
      fields->txtCourseno->clear();
      fields->txtCourseno->setFocus(Qt::OtherFocusReason);
      return;
    }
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
