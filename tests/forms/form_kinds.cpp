/*
 * Describes the record browsers and the add forms as tables of data, and turns each table row into
 * stored records, expected texts and expected control states. A test can open a form by its
 * registered name, fill the database from the form's kind and compare what the form shows or
 * stores with values derived from that same kind. Columns, controls and record values of a kind
 * run in one order, which carries a record from the insert through the controls to the text read
 * back. Lists of joined records are sorted on both sides, so they compare directly.
 */
#include "tests/forms/form_kinds.h"

#include <algorithm>
#include <memory>

#include "app/task_forms.h"
#include "tests/forms/school_rows.h"
#include "tests/students/student_driver.h"

namespace velmora::test {

namespace {

// Empty parts are kept, so "a||c" gives three values and a blank column still holds its place. A
// value must not contain a bar itself.
QList<QStringList> split(const QStringList& rows) {
  QList<QStringList> records;
  for (const QString& row : rows) records.append(row.split(QLatin1Char('|')));
  return records;
}

// Binds by position without naming columns: 4 columns give "values (?, ?, ?, ?)". Each record must
// therefore hold one value for each table column, in the table's own order.
std::string insertInto(const std::string& table, qsizetype columns) {
  std::string marks;
  for (qsizetype i = 0; i < columns; ++i) marks += i ? ", ?" : "?";
  return "insert into " + table + " values (" + marks + ")";
}

// Names the columns instead of using "*", so the values read back stand in the order of the kind's
// columns and match its records text for text.
std::string selectAll(const std::string& table, const QStringList& columns) {
  return "select " + columns.join(QStringLiteral(", ")).toStdString() + " from " + table;
}

}  // namespace

FormHandle<QWidget> OpenRegisteredForm(const QString& name) {
  const std::vector<TaskForm>& forms = TaskForms();
  // The registered name must match exactly, case included.
  const auto entry = std::find_if(forms.begin(), forms.end(),
                                  [&name](const TaskForm& form) { return name == form.name; });
  // The end test comes first, so a missing entry is not dereferenced. An entry may also stand in
  // the registry without a maker, which counts as not registered here.
  if (entry == forms.end() || !entry->make) qFatal("no form %s is registered", qPrintable(name));
  // Made without a parent, so no other widget deletes it and the returned handle is its one owner.
  QWidget* form = entry->make(nullptr);
  if (!ShowActive(form)) qFatal("%s did not become active", qPrintable(name));
  // FormHandle cannot be copied. Returning a freshly built one works because it is constructed
  // directly in the caller's variable; a named local would not compile here.
  return FormHandle<QWidget>(form);
}

// Builds each registered form in turn without showing it, looks for the controls at any depth
// below it, and deletes it before the next is built. An empty list of controls is held by every
// form that can be made.
QStringList RegisteredFormsHolding(const QStringList& controls) {
  QStringList names;
  for (const TaskForm& entry : TaskForms()) {
    if (!entry.make) continue;
    const std::unique_ptr<QWidget> form(entry.make(nullptr));
    if (std::all_of(controls.begin(), controls.end(), [&form](const QString& name) {
          return form->findChild<QWidget*>(name) != nullptr;
        }))
      names.append(QString::fromLatin1(entry.name));
  }
  // Sorted so that the result does not depend on the order of registration.
  names.sort();
  return names;
}

QString Joined(const QStringList& values) { return values.join(QLatin1Char('|')); }

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. Values are matched to the members of BrowserKind by position: a member added or
// moved there must be added or moved in every row here.
const QList<BrowserKind>& BrowserKinds() {
  // In a replacement, the typed text and the stored text are both whole joined records. For the
  // course edit tagged values-trimmed-of-blanks-only, " 1 " is stored as "1", while the
  // description loses its outer blanks but keeps the line breaks at its ends and the blanks next
  // to them on the inside.
  static const QList<BrowserKind> kinds = {
      {"frmModifysinfo",
       "修改学籍信息",
       "查看学籍信息",
       "student_Info",
       {"student_ID", "student_Name", "student_Sex", "born_Date", "class_No", "tele_Number",
        "ru_Date", "address", "comment"},
       kStudentFields,
       split({"100|李四|女|2000-01-02|101|139|2006-09-01|东路1号|班长",
              "200|王五|男|2001-09-01|102|138|2007-09-01|西路2号|团员",
              "300|赵六|男|2002-03-04|102|137|2008-09-01|南路3号|转学"}),
       nullptr,
       1,
       false,
       "请先修改学籍信息",
       "修改学籍信息成功！",
       "修改学籍信息",
       false,
       "学号重复，请重新输入！",
       false,
       {}},
      {"frmModifyclassinfo",
       "修改班级信息",
       "查看班级信息",
       "class_Info",
       {"class_No", "Grade", "director", "classroom"},
       {"txtClassno", "comboGrade", "txtDirector", "txtClassroom"},
       split({"1|初中一年级|王老师|101", "2|初中二年级|李老师|202", "3|高中一年级|张老师|303"}),
       nullptr,
       2,
       false,
       "请先修改班级信息",
       "修改班级信息成功！",
       "警告",
       false,
       "班号重复，请重新输入！",
       true,
       {{"key-unchanged", "1|初中一年级|赵老师|101", "1|初中一年级|赵老师|101"},
        {"key-unchanged-typed-with-blanks", " 1 |初中一年级|赵老师|101", "1|初中一年级|赵老师|101"},
        {"free-key", "9|初中一年级|王老师|101", "9|初中一年级|王老师|101"},
        {"leading-zero-is-another-key", "02|初中一年级|王老师|101", "02|初中一年级|王老师|101"},
        {"values-trimmed", " 5 | 高中三年级 | 钱老师 | 505 ", "5|高中三年级|钱老师|505"},
        {"grade-not-in-the-list", "1|预科班|王老师|101", "1|预科班|王老师|101"},
        {"grade-typed-as-the-start-of-a-listed-one", "1|高中|王老师|101", "1|高中|王老师|101"}}},
      {"frmModifycourseinfo",
       "修改课程信息",
       "查看课程信息",
       "course_Info",
       {"course_No", "course_Name", "course_Type", "course_Des"},
       {"txtCourseno", "txtCoursename", "comboCoursetype", "txtCoursedes"},
       split({"1|语文|考查|阅读\n写作", "2|数学|必修|代数", "3|美术|考查|素描"}),
       nullptr,
       1,
       false,
       "请先修改课程信息",
       "修改课程信息成功！",
       "警告",
       false,
       "课程编号重复，请重新输入！",
       true,
       {{"number-unchanged", "1|语文|必修|阅读", "1|语文|必修|阅读"},
        {"free-number", "9|语文|考查|阅读\n写作", "9|语文|考查|阅读\n写作"},
        {"values-trimmed-of-blanks-only", " 1 | 国文 | 必修 | \n 阅读\n写作 \n ",
         "1|国文|必修|\n 阅读\n写作 \n"},
        {"type-typed-not-in-the-list", "1|语文|选修|阅读", "1|语文|选修|阅读"}}},
      {"frmModifyresult",
       "修改成绩信息",
       "查看成绩信息",
       "result_Info",
       {"exam_No", "student_ID", "student_Name", "class_No", "course_Name", "result"},
       {"comboExamtype", "comboSID", "txtName", "comboClassno", "comboCourse", "txtResult"},
       split({"2000期中|1001|张三|101|语文|80", "2000期中|1003|王五|102|英语|88",
              "2001期末|1002|李四|101|数学|92"}),
       StoreSchool,
       2,
       true,
       {},
       "修改成绩成功！",
       "警告",
       true,
       {},
       false,
       {}},
  };
  return kinds;
}

// Returns a reference into the static table, not a copy. An unknown name ends the program, so
// callers need no check.
const BrowserKind& BrowserKindOf(const QString& form) {
  for (const BrowserKind& kind : BrowserKinds())
    if (kind.form == form) return kind;
  qFatal("%s is not a browser of the table", qPrintable(form));
}

void StoreBrowserRows(const TestDatabase& db, const BrowserKind& kind, int count) {
  // Runs even when `count` is 0, so a form over an empty table still has its lists to offer.
  if (kind.prepare) kind.prepare(db);
  // A count above the number of rows stores them all: 5 gives the three there are.
  StoreRows(db, insertInto(kind.table, kind.columns.size()), kind.rows.mid(0, count));
}

QStringList StoredRecords(const TestDatabase& db, const BrowserKind& kind) {
  return StoredRows(db, selectAll(kind.table, kind.columns));
}

// Indexes count from 0 and must lie within kind.rows; an index given twice gives its record twice.
// With {2, 0} the records still come out in text order, as StoredRows gives them.
QStringList BrowserRows(const BrowserKind& kind, const QList<int>& indexes) {
  QStringList rows;
  for (int index : indexes) rows.append(Joined(kind.rows[index]));
  rows.sort();
  return rows;
}

// The fields follow the order of the columns, so the result can be compared with
// Joined(kind.rows[i]) as it is.
QString ShownRecord(const QWidget* form, const BrowserKind& kind) {
  return Texts(form, kind.fields);
}

namespace {

const QStringList kNavigation = {"firstCommand", "previousCommand", "nextCommand", "lastCommand"};
const QStringList kEditButtons = {"editCommand", "updateCommand", "cancelCommand", "deleteCommand"};

// This order is the one in which BrowserModeStates builds its list. The two lists are compared
// entry by entry, so a control added to one must go to the same place in the other. A class
// browser has 4 + 1 + 4 + 1 + 4 = 14 entries.
QStringList controlsOf(const BrowserKind& kind) {
  return kind.fields + QStringList{"Frame2"} + kNavigation + QStringList{"Frame3"} + kEditButtons;
}

}  // namespace

// Works out the expected states from the kind alone, without looking at a form. For the common
// modes, editing turns the fields on and Frame2 with its navigation off, and the four edit buttons
// stay on throughout. With modesByButtons both frames stay on, and updateCommand and cancelCommand
// follow `editing`.
QStringList BrowserModeStates(const BrowserKind& kind, bool editing) {
  const auto state = [](const QString& name, bool on) { return name + (on ? ":on" : ":off"); };
  QStringList states;
  for (const QString& name : kind.fields) states.append(state(name, editing));
  states.append(state("Frame2", kind.modesByButtons || !editing));
  for (const QString& name : kNavigation) states.append(state(name, !editing));
  states.append(state("Frame3", true));
  for (const QString& name : kEditButtons) {
    const bool editOnly = name == "updateCommand" || name == "cancelCommand";
    // Off in one case: the kind tells its modes by buttons, the button belongs to edit mode, and
    // the form is browsing. So editCommand and deleteCommand are on in both modes.
    states.append(state(name, !kind.modesByButtons || !editOnly || editing));
  }
  return states;
}

QStringList BrowserStates(const QWidget* form, const BrowserKind& kind) {
  return EnabledStates(form, controlsOf(kind));
}

// Filled by position like the browser table, so the rows must follow the member order of
// AddFormKind.
const QList<AddFormKind>& AddFormKinds() {
  // The bar that ends the student's stored record gives an empty ninth value for the comment
  // column; without it the record would be one value short of the insert. Typed and written
  // records differ where the form tidies its input: 2001-9-1 becomes 2001-09-01 and 2007/9/1
  // becomes 2007-09-01. The result form stores its blanks as typed, so its two records are equal.
  static const QList<AddFormKind> kinds = {
      {"frmAddsinfo",
       "student_Info",
       {"student_ID", "student_Name", "student_Sex", "born_Date", "class_No", "tele_Number",
        "ru_Date", "address", "comment"},
       kStudentFields,
       "Command1",
       "Command2",
       nullptr,
       QString("100|李四|女|2000-01-02|101|139|2006-09-01|东路1号|").split('|'),
       QString(" 200 | 张三 |男|2001-9-1|101| 138 |2007/9/1|西路 2号| 三好 ").split('|'),
       QString("200|张三|男|2001-09-01|101|138|2007-09-01|西路 2号|三好").split('|'),
       {"txtSID:请输入学号！", "txtName:请输入姓名！", "comboSex:请选择性别！",
        "txtBorndate:请输入出生日期！", "comboClassNo:请选择班号！", "txtTel:请输入联系电话！",
        "txtRudate:请输入入校日期！", "txtAddress:请输入家庭住址！", "txtSID:请输入数字！",
        "txtSID:学号重复，请重新输入！", "txtBorndate:出生时间应输入日期格式（yyyy-mm-dd）！",
        "txtRudate:入校时间应输入日期格式（yyyy-mm-dd）！"},
       true,
       "txtSID",
       {},
       "添加学籍信息成功！",
       "警告",
       AfterAdd::Hides,
       1,
       true,
       false},
      {"frmAddclassinfo",
       "class_Info",
       {"class_No", "Grade", "director", "classroom"},
       {"txtClassno", "comboGrade", "txtDirector", "txtClassroom"},
       "Command1",
       "Command2",
       nullptr,
       QString("1|初中一年级|王老师|101").split('|'),
       QString(" 5 | 高中三年级 | 钱老师 | 505 ").split('|'),
       QString("5|高中三年级|钱老师|505").split('|'),
       {"txtClassno:请输入班号！", "comboGrade:请选择年级！", "txtDirector:请输入班主任姓名！",
        "txtClassroom:请输入教室房间号！", "txtClassno:请输入数字！",
        "txtClassno:班号已经存在，请重新输入班号！"},
       true,
       {},
       {},
       "添加班级信息成功！",
       "添加班级信息",
       AfterAdd::StaysOpen,
       2,
       true,
       true},
      {"frmAddcourseinfo",
       "course_Info",
       {"course_No", "course_Name", "course_Type", "course_Des"},
       {"txtCourseno", "txtCoursename", "comboCoursetype", "txtCoursedes"},
       "Command1",
       "Command2",
       nullptr,
       QString("1|语文|必修|阅读\n写作").split('|'),
       QString(" 5 | 物理 |考查| 力学\n光学 ").split('|'),
       QString("5|物理|考查|力学\n光学").split('|'),
       {"txtCourseno:请输入课程编号！", "txtCoursename:请输入课程名称！",
        "comboCoursetype:请选择课程类型！", "txtCoursedes:请输入课程描述信息！",
        "txtCourseno:请输入数字编号！", "txtCourseno:课程编号已经存在，请重新输入课程编号！"},
       true,
       "txtCourseno",
       {"txtCourseno"},
       "添加课程信息成功！",
       "添加课程信息",
       AfterAdd::Unloads,
       1,
       true,
       true},
      {"frmAddresult",
       "result_Info",
       {"exam_No", "student_ID", "student_Name", "class_No", "course_Name", "result"},
       {"comboExamtype", "comboSID", "txtName", "comboClassno", "comboCourse", "txtResult"},
       "cmdOk",
       "cmdCancel",
       StoreSchool,
       QString("2000期中|1001|张三|101|语文|80").split('|'),
       QString(" 2001期末|1002| 李四 |101|数学| 85 ").split('|'),
       QString(" 2001期末|1002| 李四 |101|数学| 85 ").split('|'),
       {"comboExamtype:请输入考试编号!", "comboClassno:请选择班号!", "comboSID:请选择学号!",
        "comboCourse:请选择课程!", "txtResult:请输入分数!", "txtResult:分数请输入数字!",
        "comboExamtype:有相同纪录，请重新输入信息!"},
       false,
       {},
       {},
       "添加成绩成功！",
       "警告",
       AfterAdd::Unloads,
       2,
       false,
       false},
  };
  return kinds;
}

void StoreAddFormRows(const TestDatabase& db, const AddFormKind& kind) {
  if (kind.prepare) kind.prepare(db);
  // The inner braces make a list of one record out of the kind's stored values.
  StoreRows(db, insertInto(kind.table, kind.columns.size()), {kind.stored});
}

QStringList StoredRecords(const TestDatabase& db, const AddFormKind& kind) {
  return StoredRows(db, selectAll(kind.table, kind.columns));
}

}  // namespace velmora::test
