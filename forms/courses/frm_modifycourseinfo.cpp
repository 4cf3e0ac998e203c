/*
 * Supplies the shared record browser with the course store, the captions and messages, and the
 * course fields, which are handed over before load() is called. The base class does the rest and
 * calls back through editHook(), where the type list gets its entries.
 */
#include "frm_modifycourseinfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "course_fields.h"
#include "data/course_store.h"
#include "forms/common/combo_lists.h"
#include "forms/common/fixed_lists.h"

namespace velmora {

frmModifycourseinfo::frmModifycourseinfo(QWidget* parent)
    : KeyedRecordBrowser(data::CourseStore(),
                         {QStringLiteral("修改课程信息"), QStringLiteral("查看课程信息")},
                         {QStringLiteral("请先修改课程信息"), QStringLiteral("修改课程信息成功！"),
                          QStringLiteral("警告")},
                         parent) {
  setObjectName(QStringLiteral("frmModifycourseinfo"));
  fields = new CourseFields(this);
  setFields(fields, fields->bindings());
  load();
}

void frmModifycourseinfo::editHook() { AppendItems(fields->comboCoursetype, CourseTypes()); }

}  // namespace velmora
