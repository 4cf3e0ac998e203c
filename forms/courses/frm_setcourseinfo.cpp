/*
 * Edits the courses that make up one grade's plan. Picking a grade loads its stored plan into the
 * right-hand list, 设置课程 loads the courses to choose from and unlocks the lists and the confirm
 * button, and the arrows change only what is on screen. The right-hand list is itself the working
 * copy: on confirm its texts, in their order, replace the rows stored for the grade. Until then
 * nothing is written, and closing the window drops the changes.
 */
#include "frm_setcourseinfo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/course_store.h"
#include "data/plan_store.h"
#include "data/record_set.h"
#include "forms/common/busy_cursor.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/fixed_lists.h"
#include "forms/common/lookups.h"
#include "forms/common/message_box.h"
#include "forms/common/text.h"

namespace velmora {

namespace {

constexpr int kListWidth = 180;
constexpr int kListHeight = 240;
constexpr int kArrowWidth = 50;
// Plan rows and course rows both carry the course name under this column, so the two lookups share
// it.
constexpr std::string_view kCourseName = "course_Name";

QListWidget* newList(const QString& objectName, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(objectName);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setFixedSize(kListWidth, kListHeight);
  // Both lists stay disabled until onCmdSetClicked() has read the courses. A plan can be shown
  // before that, but nothing in it can be selected, so the arrows have nothing to act on.
  list->setEnabled(false);
  return list;
}

}  // namespace

frmSetcourseinfo::frmSetcourseinfo(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmSetcourseinfo"));
  setWindowTitle(QStringLiteral("设置年级课程信息"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(FieldFont());

  Label1 = NewLabel(QStringLiteral("Label1"), QStringLiteral("选择年级："), this);
  comboGrade = NewTypedComboBox(QStringLiteral("comboGrade"), this);
  Label1->setBuddy(comboGrade);
  Label2 = NewLabel(QStringLiteral("Label2"), QStringLiteral("所有课程："), this);
  listAllcourse = newList(QStringLiteral("listAllcourse"), this);
  Label2->setBuddy(listAllcourse);
  Label3 = NewLabel(QStringLiteral("Label3"), QStringLiteral("已经选择课程："), this);
  listSelectcourse = newList(QStringLiteral("listSelectcourse"), this);
  Label3->setBuddy(listSelectcourse);
  cmdAdd = NewPushButton(QStringLiteral("cmdAdd"), QStringLiteral("-->"), this);
  cmdAdd->setFixedWidth(kArrowWidth);
  cmdDelete = NewPushButton(QStringLiteral("cmdDelete"), QStringLiteral("<--"), this);
  cmdDelete->setFixedWidth(kArrowWidth);
  cmdSet = NewPushButton(QStringLiteral("cmdSet"), QStringLiteral("设置课程"), this);
  cmdModify = NewPushButton(QStringLiteral("cmdModify"), QStringLiteral("确认设置"), this);
  cmdModify->setEnabled(false);
  cmdExit = NewPushButton(QStringLiteral("cmdExit"), QStringLiteral("退出课程设置"), this);

  auto* gradeRow = new QHBoxLayout;
  gradeRow->addWidget(Label1);
  gradeRow->addWidget(comboGrade);
  gradeRow->addStretch();
  auto* arrows = new QVBoxLayout;
  arrows->addStretch();
  arrows->addWidget(cmdAdd);
  arrows->addWidget(cmdDelete);
  arrows->addStretch();
  auto* lists = new QGridLayout;
  lists->addWidget(Label2, 0, 0);
  lists->addWidget(Label3, 0, 2);
  lists->addWidget(listAllcourse, 1, 0);
  lists->addLayout(arrows, 1, 1);
  lists->addWidget(listSelectcourse, 1, 2);
  auto* column = new QVBoxLayout(this);
  column->addLayout(gradeRow);
  column->addLayout(lists);
  column->addLayout(CentredButtonRow({cmdSet, cmdModify, cmdExit}));

  // activated is sent when the user picks an entry and not by setCurrentIndex(), so filling the
  // list below starts no lookup. It is also sent when the same grade is picked again, which
  // reloads the stored plan over any unsaved changes.
  connect(comboGrade, &QComboBox::activated, this, &frmSetcourseinfo::onComboGradeActivated);
  connect(cmdSet, &QPushButton::clicked, this, &frmSetcourseinfo::onCmdSetClicked);
  connect(cmdAdd, &QPushButton::clicked, this, &frmSetcourseinfo::onCmdAddClicked);
  connect(cmdDelete, &QPushButton::clicked, this, &frmSetcourseinfo::onCmdDeleteClicked);
  connect(cmdModify, &QPushButton::clicked, this, &frmSetcourseinfo::onCmdModifyClicked);
  connect(cmdExit, &QPushButton::clicked, this, &frmSetcourseinfo::onCmdExitClicked);
  // A selection made with the mouse or the keyboard counts as a click on the list.
  connect(listAllcourse, &QListWidget::itemSelectionChanged, this,
          &frmSetcourseinfo::onListAllcourseSelectionChanged);
  connect(listSelectcourse, &QListWidget::itemSelectionChanged, this,
          &frmSetcourseinfo::onListSelectcourseSelectionChanged);

  comboGrade->addItems(Grades());
  // Filling the list selected its first grade; the grade starts unchosen.
  comboGrade->setCurrentIndex(-1);
}

void frmSetcourseinfo::onComboGradeActivated() {
  // The picked grade as it stands in the list.
  const auto plan = ColumnTexts(this, data::PlanStore().KeyRows(),
                                {comboGrade->currentText().toStdString()}, kCourseName);
  // Without a result the list keeps what it shows; a result with no courses goes on and empties
  // it.
  if (!plan) return;
  listSelectcourse->clear();
  listSelectcourse->addItems(*plan);
}

void frmSetcourseinfo::onCmdSetClicked() {
  const auto courses = ColumnTexts(this, data::CourseStore().AllRows(), {}, kCourseName);
  // Leaving before the lines below means that a failed first read keeps the lists and the confirm
  // button disabled.
  if (!courses) return;
  listAllcourse->setEnabled(true);
  listSelectcourse->setEnabled(true);
  cmdModify->setEnabled(true);
  listAllcourse->addItems(*courses);
}

void frmSetcourseinfo::onCmdAddClicked() {
  const QList<QListWidgetItem*> selected = listAllcourse->selectedItems();
  // The text is copied and the course stays in the left-hand list. The new item goes to the end,
  // which is also its place in the stored plan.
  if (!selected.isEmpty()) listSelectcourse->addItem(selected.first()->text());
}

void frmSetcourseinfo::onCmdDeleteClicked() {
  const QList<QListWidgetItem*> selected = listSelectcourse->selectedItems();
  if (selected.isEmpty()) return;
  // takeItem() only detaches the item and hands it to the caller, so it has to be deleted here.
  delete listSelectcourse->takeItem(listSelectcourse->row(selected.first()));
  // Qt selects the item that moved up; a second press must not remove it too.
  listSelectcourse->clearSelection();
}

void frmSetcourseinfo::onListAllcourseSelectionChanged() {
  keepOneSelection(listAllcourse, listSelectcourse);
}

void frmSetcourseinfo::onListSelectcourseSelectionChanged() {
  keepOneSelection(listSelectcourse, listAllcourse);
}

void frmSetcourseinfo::keepOneSelection(QListWidget* chosen, QListWidget* other) {
  // The test ends the exchange between the two handlers. Selecting a course on the left clears the
  // right-hand list, whose own signal comes back here with the lists swapped; its selection is now
  // empty, so the left one stays. Without the test each selection would be wiped out at once.
  if (!chosen->selectedItems().isEmpty()) other->clearSelection();
}

void frmSetcourseinfo::onCmdModifyClicked() {
  if (!IsFilled(comboGrade->currentText())) {
    WarningBox(this, QStringLiteral("请先选择年级！"));
    return;
  }
  // The count is tested first because item(0) is null in an empty list.
  if (listSelectcourse->count() == 0 || !IsFilled(listSelectcourse->item(0)->text())) {
    WarningBox(this, QStringLiteral("请选择课程！"));
    return;
  }
  // Stored as it is looked up, so that a grade typed with blanks around it
  // replaces the plan of the grade it names.
  const std::string grade = TrimBlanks(comboGrade->currentText()).toStdString();
  auto plan = OpenOrWarn(this, data::PlanStore().KeyRows(), {grade});
  if (!plan) return;
  try {
    replacePlan(*plan, grade);
  } catch (const data::DbError& error) {
    // The message can say that the old plan stands because the deletion and the new rows share one
    // transaction.
    ShowDbError(this, error, QStringLiteral("原有课程设置未改变。"));
    return;
  }
  // Closed before the message, which waits for the user, so that the record set is not held open
  // meanwhile.
  plan->Close();
  WarningBox(this, QStringLiteral("课程设置成功！"));
}

void frmSetcourseinfo::replacePlan(data::RecordSet& plan, const std::string& grade) {
  // Lives only as long as this function, so it is gone before the caller shows its success or
  // error message, also when an exception leaves from here.
  const BusyCursor busy(this);
  std::vector<std::string> courses;
  for (int i = 0; i < listSelectcourse->count(); ++i)
    courses.push_back(listSelectcourse->item(i)->text().toStdString());
  data::ReplacePlan(plan, grade, courses);
}

void frmSetcourseinfo::onCmdExitClicked() { close(); }

}  // namespace velmora
