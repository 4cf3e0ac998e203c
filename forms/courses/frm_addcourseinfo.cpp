#include "frm_addcourseinfo.h"

#include <QComboBox>
#include <QLineEdit>

#include "course_fields.h"
#include "data/course_store.h"
#include "forms/common/fixed_lists.h"

namespace velmora {

// The scan for the number reads every course; the new one goes in through it.
frmAddcourseinfo::frmAddcourseinfo(QWidget* parent)
    : AddForm(parent, {.objectName = "frmAddcourseinfo",
                       .caption = QStringLiteral("添加课程信息"),
                       .store = &data::CourseStore(),
                       .success = QStringLiteral("添加课程信息成功！"),
                       .successCaption = QStringLiteral("添加课程信息")}) {
  auto* fields = new CourseFields(this);
  setFields(fields, fields->bindings(),
            {.keyFocus = fields->txtCourseno, .keyEmptied = {fields->txtCourseno}});

  fields->comboCoursetype->addItems(CourseTypes());
  // Filling the list selected its first type; the type starts unchosen.
  fields->comboCoursetype->setCurrentIndex(-1);
}

}  // namespace velmora
