/*
 * Sets up KeyedRecordBrowser for the student records by giving it the store, the captions and
 * messages, and the bindings of a StudentFields widget.
 */
#include "frm_modifysinfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "data/student_store.h"
#include "student_fields.h"

namespace velmora {

frmModifysinfo::frmModifysinfo(QWidget* parent)
    : KeyedRecordBrowser(data::StudentStore(),
                         {QStringLiteral("修改学籍信息"), QStringLiteral("查看学籍信息")},
                         {QStringLiteral("请先修改学籍信息"), QStringLiteral("修改学籍信息成功！"),
                          QStringLiteral("修改学籍信息")},
                         parent) {
  setObjectName(QStringLiteral("frmModifysinfo"));
  fields = new StudentFields(this);
  setFields(fields, fields->bindings());
  // Comes last, once the fields exist and have been handed over.
  load();
}

}  // namespace velmora
