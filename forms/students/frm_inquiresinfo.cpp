/*
 * Describes the student query as data for QueryForm: the store, the sort order, three criteria and
 * the columns of the result. The class criterion also hands over describeClass, which looks the
 * class up and words a line about it.
 */
#include "frm_inquiresinfo.h"

#include "data/class_store.h"
#include "data/date_text.h"
#include "data/student_store.h"
#include "forms/common/db_error_box.h"

namespace velmora {

namespace {

using Kind = ResultGridModel::Kind;

// A class list handed out names its class: "初中一年级　班主任：王老师　教室：201".
QString describeClass(QWidget* parent, const QString& classNo) {
  auto classes = OpenOrWarn(parent, data::ClassStore().KeyRows(), {classNo.toStdString()},
                            data::Access::ReadOnly);
  // Without a record set there is nothing to describe, and the caller gets an empty text.
  if (!classes) return {};
  QString described;
  try {
    // Fields are read only when a row was found; an unknown class number leaves the text empty.
    if (!classes->Eof()) {
      const auto field = [&](std::string_view column) {
        // A null column becomes an empty text, so its caption stays with nothing after it.
        return QString::fromStdString(classes->Fields(column).Value().value_or(""));
      };
      // One arg call fills all three places, so a "%2" inside a stored text is not taken for a
      // place to fill.
      described = QStringLiteral("%1　班主任：%2　教室：%3")
                      .arg(field("Grade"), field("director"), field("classroom"));
    }
  } catch (const data::DbError& error) {
    ShowDbError(parent, error);
  }
  // Outside the try block, so the record set is closed after a failed read too.
  classes->Close();
  return described;
}

}  // namespace

// The columns stop at 7: the remarks, column 8, are not listed.
frmInquiresinfo::frmInquiresinfo(QWidget* parent)
    : QueryForm(
          {
              QStringLiteral("frmInquiresinfo"),
              QStringLiteral("查询学籍信息"),
              &data::StudentStore(),
              "student_ID",
              {{
                  {QStringLiteral("按学号："), QStringLiteral("txtSID"), "student_ID",
                   QStringLiteral("学号不能为空"), true},
                  {QStringLiteral("按姓名："), QStringLiteral("txtName"), "student_Name",
                   QStringLiteral("姓名不能为空")},
                  {QStringLiteral("按班号："), QStringLiteral("txtClassno"), "class_No",
                   QStringLiteral("班号不能为空"), false, describeClass},
              }},
              {
                  {QStringLiteral("学号"), 0, nullptr, Kind::Identifier},
                  {QStringLiteral("姓名"), 1},
                  {QStringLiteral("性别"), 2},
                  {QStringLiteral("出生日期"), 3, data::ShowDate, Kind::Date},
                  {QStringLiteral("班号"), 4, nullptr, Kind::Identifier},
                  {QStringLiteral("联系电话"), 5, nullptr, Kind::Identifier},
                  {QStringLiteral("入校日期"), 6, data::ShowDate, Kind::Date},
                  {QStringLiteral("家庭住址"), 7},
              },
          },
          parent) {}

}  // namespace velmora
