// The grade course plan form: its start state, the lists and their buttons, the
// checks of "确认设置" and the replacement of a grade's plan, whole or not at all,
// also when another user replaces the same plan at the same moment.

#include "forms/courses/frm_setcourseinfo.h"

#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <chrono>
#include <memory>
#include <thread>

#include "data/fault_injection.h"
#include "data/odbc.h"
#include "data/record_set.h"
#include "forms/common/fixed_lists.h"
#include "tests/forms/form_driver.h"
#include "tests/support/gui.h"
#include "tests/support/test_database.h"

using velmora::frmSetcourseinfo;
using velmora::MessageBoxRequest;
using namespace velmora::test;
namespace data = velmora::data;

namespace {

// "add:N" and "select:listAllcourse:N" refer to positions in this list: 0 is 语文, 2 is 英语. REJECT,
// at 3, is the course whose insertion the database refuses in the failure cases.
const QStringList kCourses = {QStringLiteral("语文"), QStringLiteral("数学"),
                              QStringLiteral("英语"), QStringLiteral("REJECT")};
// 初中一年级 is left out on purpose of the cases that need a grade without a plan. Within a grade, the
// order here is the order in which the form must show the courses.
const QList<QStringList> kPlans = {
    {QStringLiteral("初中二年级"), QStringLiteral("语文")},
    {QStringLiteral("初中二年级"), QStringLiteral("数学")},
    {QStringLiteral("高中一年级"), QStringLiteral("英语")},
};
const char* const kAllPlans = "select grade, course_Name from gradecourse_Info";
// states() describes these controls in this same order, so both lists have to be changed together.
const QStringList kControls = {QStringLiteral("comboGrade"),       QStringLiteral("listAllcourse"),
                               QStringLiteral("listSelectcourse"), QStringLiteral("cmdAdd"),
                               QStringLiteral("cmdDelete"),        QStringLiteral("cmdSet"),
                               QStringLiteral("cmdModify"),        QStringLiteral("cmdExit")};

// Sorted so that a comparison with the stored rows does not depend on the order of insertion.
// Duplicates remain, so a course stored twice is expected twice.
QStringList planRows(const QList<QStringList>& plans) {
  QStringList rows;
  for (const QStringList& row : plans) rows.append(row.join(QLatin1Char('|')));
  rows.sort();
  return rows;
}

// Has to stand after kPlans: objects of one file are initialised from top to bottom, and this one
// reads kPlans.
const QStringList kStoredPlans = planRows(kPlans);

// The stored plans with the plan of `grade` replaced by `courses`.
QStringList plansWith(const QString& grade, const QStringList& courses) {
  // For 初中二年级 with 数学, 英语 and 语文, this keeps the single row of 高中一年级 and adds three new ones, four
  // in all. For a grade without a plan nothing is dropped.
  QList<QStringList> plans;
  for (const QStringList& row : kPlans)
    if (row[0] != grade) plans.append(row);
  for (const QString& course : courses) plans.append({grade, course});
  return planRows(plans);
}

// Only the two lists and the confirm button change between on and off; the other controls are
// expected to stay enabled throughout.
QStringList states(bool listsOn, bool modifyOn) {
  const auto on = [](bool enabled) { return QString::fromLatin1(enabled ? ":on" : ":off"); };
  return {"comboGrade:on",
          "listAllcourse" + on(listsOn),
          "listSelectcourse" + on(listsOn),
          "cmdAdd:on",
          "cmdDelete:on",
          "cmdSet:on",
          "cmdModify" + on(modifyOn),
          "cmdExit:on"};
}

// -1 means that nothing is selected. The selection is read and not the current item, because a
// list can have a current item that is not selected.
int selectedRow(const QWidget* form, const QString& list) {
  const auto selected = Control<QListWidget>(form, list)->selectedItems();
  return selected.isEmpty() ? -1 : Control<QListWidget>(form, list)->row(selected.first());
}

// Runs user steps in order: "pick:G" picks grade G from the list; "type:T" types T
// over the grade (a line break in T presses Return); "select:L:N" clicks item N
// of list L; "add:N" clicks course N of "所有课程：" and presses "-->"; any other
// step presses the button of that name.
void run(QWidget* form, const QStringList& steps) {
  for (const QString& step : steps) {
    // A step without a colon is returned whole, matches none of the verbs and ends up as a button
    // press.
    const QString verb = step.section(QLatin1Char(':'), 0, 0);
    // Takes what follows the first colon, later colons included: "select:listAllcourse:2" leaves
    // "listAllcourse:2", which is split again below.
    const QString argument = step.section(QLatin1Char(':'), 1);
    if (verb == QLatin1String("pick")) {
      Pick(form, QStringLiteral("comboGrade"), argument);
    } else if (verb == QLatin1String("type")) {
      ReplaceText(Control(form, QStringLiteral("comboGrade")), argument);
    } else if (verb == QLatin1String("select")) {
      ClickItem(form, argument.section(QLatin1Char(':'), 0, 0),
                argument.section(QLatin1Char(':'), 1).toInt());
    } else if (verb == QLatin1String("add")) {
      ClickItem(form, QStringLiteral("listAllcourse"), argument.toInt());
      Click(form, QStringLiteral("cmdAdd"));
    } else {
      Click(form, step);
    }
  }
}

// Counts the paint events of a form while it lives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* form) : form_(form) { form_->installEventFilter(this); }
  // The form may be destroyed before the counter. The QPointer is null then, and no filter is
  // removed from a dead object.
  ~PaintCounter() override {
    if (form_) form_->removeEventFilter(this);
  }
  int count = 0;

 protected:
  // Returning false passes the event on, so the form still paints normally while being counted.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }

 private:
  QPointer<QWidget> form_;
};

}  // namespace

// open() stores the courses and plans and then shows a form; showForm() only shows one. A case
// that needs a second form must use the latter, or the rows would be stored twice.
class GradePlanTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void startState() {
    auto form = open();
    QCOMPARE(form->objectName(), QStringLiteral("frmSetcourseinfo"));
    QCOMPARE(form->windowTitle(), QStringLiteral("设置年级课程信息"));
    auto* combo = Control<QComboBox>(form.get(), QStringLiteral("comboGrade"));
    QCOMPARE(Items(form.get(), QStringLiteral("comboGrade")), velmora::Grades());
    // The box already holds the grades, but none may be preselected: an index of 0 would look like
    // a choice the user never made.
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->currentText(), QString());
    QVERIFY(combo->isEditable());
    QCOMPARE(EnabledStates(form.get(), kControls), states(false, false));
    const QList<QPair<QString, QString>> captions = {
        {"Label1", "选择年级："},  {"Label2", "所有课程："},   {"Label3", "已经选择课程："},
        {"cmdAdd", "-->"},         {"cmdDelete", "<--"},       {"cmdSet", "设置课程"},
        {"cmdModify", "确认设置"}, {"cmdExit", "退出课程设置"}};
    for (const auto& [name, caption] : captions) {
      QWidget* control = Control(form.get(), name);
      // The captions belong to labels and to buttons. What is not a label is taken for a push
      // button, so a control of a third kind must not be added to this table.
      if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), caption);
      else
        QCOMPARE(qobject_cast<QPushButton*>(control)->text(), caption);
      QCOMPARE(control->font().family(), QStringLiteral("宋体"));
      QCOMPARE(control->font().pointSizeF(), 10.8);
      QVERIFY(control->font().bold());
    }
    const QList<QPair<QString, QString>> buddies = {
        {"Label1", "comboGrade"}, {"Label2", "listAllcourse"}, {"Label3", "listSelectcourse"}};
    for (const auto& [label, field] : buddies)
      QCOMPARE(Control<QLabel>(form.get(), label)->buddy(), Control(form.get(), field));
    for (const char* name : {"listAllcourse", "listSelectcourse"}) {
      auto* list = Control<QListWidget>(form.get(), QString::fromLatin1(name));
      QCOMPARE(list->count(), 0);
      QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
      // The order of the list is the order of the plan, so the widget must not sort its items.
      QVERIFY(!list->isSortingEnabled());
    }

    // The grade at the top; the two lists side by side under their labels with
    // the arrows between them; the three buttons in a row along the bottom.
    const auto at = [&form](const char* name) {
      QWidget* control = Control(form.get(), QString::fromLatin1(name));
      return QRect(control->mapTo(form.get(), QPoint()), control->size());
    };
    QVERIFY(at("comboGrade").left() > at("Label1").left());
    // QRect::bottom() is top + height - 1. Two controls that just touch therefore have bottom one
    // less than the next top, and "<=" accepts them.
    QVERIFY(at("Label2").bottom() <= at("listAllcourse").top());
    QVERIFY(at("Label3").bottom() <= at("listSelectcourse").top());
    QVERIFY(at("comboGrade").bottom() <= at("Label2").top());
    QCOMPARE(at("listSelectcourse").top(), at("listAllcourse").top());
    QCOMPARE(at("listSelectcourse").height(), at("listAllcourse").height());
    for (const char* arrow : {"cmdAdd", "cmdDelete"}) {
      QVERIFY(at(arrow).left() >= at("listAllcourse").right());
      QVERIFY(at(arrow).right() <= at("listSelectcourse").left());
    }
    QVERIFY(at("cmdAdd").bottom() <= at("cmdDelete").top());
    QVERIFY(at("cmdSet").top() >= at("listAllcourse").bottom());
    QCOMPARE(at("cmdModify").top(), at("cmdSet").top());
    QCOMPARE(at("cmdExit").top(), at("cmdSet").top());
    QVERIFY(at("cmdSet").right() <= at("cmdModify").left());
    QVERIFY(at("cmdModify").right() <= at("cmdExit").left());
  }

  // `listsOn` tells whether "cmdSet" was pressed. Picking a grade fills the plan list but does not
  // enable it.
  void pickShowsTheStoredPlan_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("plan");
    QTest::addColumn<bool>("listsOn");
    QTest::newRow("grade-without-a-plan")
        << QStringList{"pick:初中一年级"} << QStringList{} << false;
    QTest::newRow("grade-with-a-plan-in-the-disabled-list")
        << QStringList{"pick:初中二年级"} << QStringList{"语文", "数学"} << false;
    QTest::newRow("another-grade-replaces-the-list")
        << QStringList{"pick:初中二年级", "pick:初中一年级"} << QStringList{} << false;
    // 英语 was added to the plan of 初中二年级 but not confirmed. The list must show the stored plan of
    // the new grade only, and the lists stay enabled.
    QTest::newRow("pick-drops-unconfirmed-edits")
        << QStringList{"pick:初中二年级", "cmdSet", "add:2", "pick:高中一年级"}
        << QStringList{"英语"} << true;
    // The choice does not change here, so a form that reacted only to a changed grade would keep
    // the unconfirmed 英语.
    QTest::newRow("picking-the-same-grade-again-shows-it-afresh")
        << QStringList{"pick:初中二年级", "cmdSet", "add:2", "pick:初中二年级"}
        << QStringList{"语文", "数学"} << true;
    QTest::newRow("typed-grade-shows-nothing")
        << QStringList{"pick:高中一年级", "type:初中二年级", "cmdSet"} << QStringList{"英语"}
        << true;
    // In an editable combo box, Return can turn a typed text that matches an entry into a choice.
    // Even so the plan of 高中一年级 has to stay in the list.
    QTest::newRow("typed-grade-confirmed-with-return-shows-nothing")
        << QStringList{"pick:高中一年级", "type:初中二年级\n", "cmdSet"} << QStringList{"英语"}
        << true;
  }
  void pickShowsTheStoredPlan() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, plan);
    QFETCH(bool, listsOn);
    auto form = open();
    run(form.get(), steps);
    QCOMPARE(Items(form.get(), QStringLiteral("listSelectcourse")), plan);
    // Both arguments are `listsOn` because the confirm button is enabled together with the lists.
    QCOMPARE(EnabledStates(form.get(), kControls), states(listsOn, listsOn));
    QVERIFY(boxes->boxes().isEmpty());
  }

  void setCoursesAppendsEveryCourseAgain_data() {
    QTest::addColumn<int>("presses");
    QTest::newRow("not-pressed") << 0;
    QTest::newRow("pressed-once") << 1;
    QTest::newRow("pressed-twice") << 2;
  }
  // Each press appends the four courses again: two presses give eight entries. The plan list is
  // not affected by them.
  void setCoursesAppendsEveryCourseAgain() {
    QFETCH(int, presses);
    auto form = open();
    run(form.get(), {QStringLiteral("pick:初中二年级")});
    for (int i = 0; i < presses; ++i) Click(form.get(), QStringLiteral("cmdSet"));
    // Before the first press the arrows have nothing to act on.
    Click(form.get(), QStringLiteral("cmdAdd"));
    // After the presses the arrows do nothing either, since no item has been selected in one of
    // the lists.
    Click(form.get(), QStringLiteral("cmdDelete"));
    QStringList expected;
    for (int i = 0; i < presses; ++i) expected += kCourses;
    QCOMPARE(Items(form.get(), QStringLiteral("listAllcourse")), expected);
    QCOMPARE(Items(form.get(), QStringLiteral("listSelectcourse")), (QStringList{"语文", "数学"}));
    QCOMPARE(EnabledStates(form.get(), kControls), states(presses > 0, presses > 0));
    QVERIFY(boxes->boxes().isEmpty());
  }

  // The last two columns are the selected rows of the two lists afterwards, with -1 for none.
  void listEditing_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("plan");
    QTest::addColumn<int>("selectedCourse");
    QTest::addColumn<int>("selectedPlanItem");
    QTest::newRow("add-copies-the-course-and-keeps-it-selected")
        << QStringList{"cmdSet", "add:1"} << QStringList{"数学"} << 1 << -1;
    // The course stays selected after the first "-->", so pressing the button again copies it
    // again without another click.
    QTest::newRow("add-twice-copies-it-twice")
        << QStringList{"cmdSet", "add:1", "cmdAdd"} << QStringList{"数学", "数学"} << 1 << -1;
    QTest::newRow("add-without-a-selection-does-nothing")
        << QStringList{"pick:初中二年级", "cmdSet", "cmdAdd"} << QStringList{"语文", "数学"} << -1
        << -1;
    QTest::newRow("remove-takes-the-selected-item-only")
        << QStringList{"pick:初中二年级", "cmdSet", "select:listSelectcourse:0", "cmdDelete"}
        << QStringList{"数学"} << -1 << -1;
    // Removing an item leaves nothing selected. If the selection moved on to 数学, the second press
    // would delete that as well.
    QTest::newRow("second-remove-has-no-selection")
        << QStringList{"pick:初中二年级", "cmdSet", "select:listSelectcourse:0", "cmdDelete",
                       "cmdDelete"}
        << QStringList{"数学"} << -1 << -1;
    QTest::newRow("remove-without-a-selection-does-nothing")
        << QStringList{"pick:初中二年级", "cmdSet", "cmdDelete"} << QStringList{"语文", "数学"}
        << -1 << -1;
    // The two lists share one selection: choosing an item in one clears the other. The next row
    // checks the opposite direction.
    QTest::newRow("selecting-a-plan-item-clears-the-course")
        << QStringList{"pick:初中二年级", "cmdSet", "select:listAllcourse:2",
                       "select:listSelectcourse:1"}
        << QStringList{"语文", "数学"} << -1 << 1;
    QTest::newRow("selecting-a-course-clears-the-plan-item")
        << QStringList{"pick:初中二年级", "cmdSet", "select:listSelectcourse:1",
                       "select:listAllcourse:2"}
        << QStringList{"语文", "数学"} << 2 << -1;
  }
  void listEditing() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, plan);
    QFETCH(int, selectedCourse);
    QFETCH(int, selectedPlanItem);
    auto form = open();
    run(form.get(), steps);
    QCOMPARE(Items(form.get(), QStringLiteral("listSelectcourse")), plan);
    // Nothing goes back into the list of all courses.
    QCOMPARE(Items(form.get(), QStringLiteral("listAllcourse")), kCourses);
    QCOMPARE(selectedRow(form.get(), QStringLiteral("listAllcourse")), selectedCourse);
    QCOMPARE(selectedRow(form.get(), QStringLiteral("listSelectcourse")), selectedPlanItem);
    // Editing the lists writes nothing; the stored plans change only on confirmation.
    QCOMPARE(StoredRows(*db, kAllPlans), kStoredPlans);
  }

  // The grade is checked before the list. With both missing, the message is about the grade, and a
  // grade of nothing but blanks counts as missing.
  void confirmRefused_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("message");
    QTest::newRow("no-grade") << QStringList{"cmdSet", "add:0"} << "请先选择年级！";
    QTest::newRow("grade-of-blanks")
        << QStringList{"cmdSet", "add:0", "type:   "} << "请先选择年级！";
    QTest::newRow("grade-before-the-list") << QStringList{"cmdSet"} << "请先选择年级！";
    QTest::newRow("empty-list") << QStringList{"pick:初中一年级", "cmdSet"} << "请选择课程！";
    QTest::newRow("list-emptied-by-removal")
        << QStringList{"pick:高中一年级", "cmdSet", "select:listSelectcourse:0", "cmdDelete"}
        << "请选择课程！";
  }
  void confirmRefused() {
    QFETCH(QStringList, steps);
    QFETCH(QString, message);
    auto form = open();
    run(form.get(), steps);
    // The list is read before the click so that it can be shown to survive the refusal.
    const QStringList plan = Items(form.get(), QStringLiteral("listSelectcourse"));
    Click(form.get(), QStringLiteral("cmdModify"));
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(boxes->boxes().first().icon, MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(Items(form.get(), QStringLiteral("listSelectcourse")), plan);
    QCOMPARE(StoredRows(*db, kAllPlans), kStoredPlans);
  }

  void confirmReplacesThePlan_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QStringList>("plan");
    QTest::newRow("grade-without-a-plan")
        << QStringList{"pick:初中一年级", "cmdSet", "add:0", "add:2"} << "初中一年级"
        << QStringList{"语文", "英语"};
    // Removing item 0 leaves 数学; adding 2 and then 0 appends 英语 and 语文. The plan of 高中一年级 must
    // still be there afterwards.
    QTest::newRow("whole-plan-replaced-other-grades-untouched")
        << QStringList{"pick:初中二年级", "cmdSet", "select:listSelectcourse:0",
                       "cmdDelete",       "add:2",  "add:0"}
        << "初中二年级" << QStringList{"数学", "英语", "语文"};
    QTest::newRow("same-course-twice-stored-twice")
        << QStringList{"pick:高中一年级", "cmdSet", "add:1", "cmdAdd"} << "高中一年级"
        << QStringList{"英语", "数学", "数学"};
    // The blanks around the typed grade are dropped, so the existing plan is replaced instead of a
    // second one being stored under a padded name.
    QTest::newRow("typed-grade-with-blanks-is-the-grade-it-names")
        << QStringList{"pick:初中二年级", "cmdSet", "add:2", "type: 初中二年级  "} << "初中二年级"
        << QStringList{"语文", "数学", "英语"};
    // Typing a grade does not load its plan. What the list shows is stored under the typed grade:
    // 高中一年级 loses 英语 and gets 语文 and 数学, while 初中二年级 keeps its own plan.
    QTest::newRow("typed-grade-keeps-the-list")
        << QStringList{"pick:初中二年级", "cmdSet", "type:高中一年级"} << "高中一年级"
        << QStringList{"语文", "数学"};
    QTest::newRow("typed-grade-not-in-the-list")
        << QStringList{"pick:初中二年级", "cmdSet", "type:预科班"} << "预科班"
        << QStringList{"语文", "数学"};
  }
  // The stored rows are compared sorted, which says nothing about order. The order is checked at
  // the end, by picking the grade in a second form.
  void confirmReplacesThePlan() {
    QFETCH(QStringList, steps);
    QFETCH(QString, grade);
    QFETCH(QStringList, plan);
    auto form = open();
    run(form.get(), steps);
    const QStringList allCourses = Items(form.get(), QStringLiteral("listAllcourse"));
    Click(form.get(), QStringLiteral("cmdModify"));

    QCOMPARE(boxes->boxes().size(), 1);
    const RecordedBox& box = boxes->boxes().first();
    QCOMPARE(box.text, QStringLiteral("课程设置成功！"));
    QCOMPARE(box.caption, QStringLiteral("警告"));
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(StoredRows(*db, kAllPlans), plansWith(grade, plan));
    QVERIFY(form->isVisible());
    QCOMPARE(Items(form.get(), QStringLiteral("listSelectcourse")), plan);
    QCOMPARE(Items(form.get(), QStringLiteral("listAllcourse")), allCourses);

    // A fresh form shows the plan in list order.
    if (!velmora::Grades().contains(grade)) return;
    form.reset();
    // showForm() and not open(), which would insert the courses and the starting plans a second
    // time.
    auto fresh = showForm();
    run(fresh.get(), {"pick:" + grade});
    QCOMPARE(Items(fresh.get(), QStringLiteral("listSelectcourse")), plan);
  }

  // `action` is the one step that must fail, and `reported` is a part of the message it must
  // produce.
  void failureLeavesThePlanAndTheLists_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("connectionLost");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("reported");
    // The database refuses the third new row: the rows before it must go too.
    QTest::newRow("refused-row-in-a-stored-plan")
        << QStringList{"pick:初中二年级", "cmdSet", "add:3"} << false << "cmdModify"
        << "append refused";
    QTest::newRow("refused-row-in-a-new-plan")
        << QStringList{"pick:初中一年级", "cmdSet", "add:0", "add:1", "add:3"} << false
        << "cmdModify"
        << "append refused";
    QTest::newRow("connection-lost-at-confirm") << QStringList{"pick:初中二年级", "cmdSet", "add:2"}
                                                << true << "cmdModify" << kConnectionFailure;
    QTest::newRow("connection-lost-at-pick") << QStringList{"pick:初中二年级", "cmdSet"} << true
                                             << "pick:高中一年级" << kConnectionFailure;
    // The course list is still empty and disabled at this point, and must stay so when the courses
    // cannot be read.
    QTest::newRow("connection-lost-at-set-courses")
        << QStringList{"pick:初中二年级"} << true << "cmdSet" << kConnectionFailure;
  }
  void failureLeavesThePlanAndTheLists() {
    QFETCH(QStringList, steps);
    QFETCH(bool, connectionLost);
    QFETCH(QString, action);
    QFETCH(QString, reported);
    // The refusal covers only rows with the course REJECT, so open() can still store the starting
    // plans after it is set.
    db->refuse("INSERT", "gradecourse_Info", "NEW.course_Name = 'REJECT'", "append refused");
    auto form = open();
    run(form.get(), steps);
    const QStringList allCourses = Items(form.get(), QStringLiteral("listAllcourse"));
    const QStringList plan = Items(form.get(), QStringLiteral("listSelectcourse"));
    // Lists and enabled states are recorded before the connection is broken. They describe the
    // form just before the failing step, and are compared with it afterwards.
    const QStringList enabled = EnabledStates(form.get(), kControls);
    if (connectionLost) db->breakConnection();
    run(form.get(), {action});

    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY2(boxes->texts().first().contains(reported), qPrintable(boxes->texts().first()));
    // The sentence that the plan is unchanged is required only where the database refused a row; a
    // lost connection has its own message.
    if (!connectionLost)
      QVERIFY2(boxes->texts().first().endsWith(QStringLiteral("原有课程设置未改变。")),
               qPrintable(boxes->texts().first()));
    QCOMPARE(StoredRows(*db, kAllPlans), kStoredPlans);
    QCOMPARE(Items(form.get(), QStringLiteral("listAllcourse")), allCourses);
    QCOMPARE(Items(form.get(), QStringLiteral("listSelectcourse")), plan);
    QCOMPARE(EnabledStates(form.get(), kControls), enabled);
  }

  // Another user confirms a plan for the same grade at the same moment: that
  // replacement has begun and holds the grade when this one is confirmed.
  void concurrentConfirmsLeaveOneWholePlan_data() {
    QTest::addColumn<QString>("grade");
    QTest::newRow("grade-with-a-plan") << "初中二年级";
    QTest::newRow("grade-without-a-plan") << "初中一年级";
  }
  void concurrentConfirmsLeaveOneWholePlan() {
    QFETCH(QString, grade);
    auto form = open();
    // 英语 is added twice, which gives the grade a plan that differs from the other user's in
    // content and length. A mixture of the two plans could not pass for either.
    run(form.get(), {"pick:" + grade, "cmdSet", "add:2", "add:2"});
    const QStringList mine = Items(form.get(), QStringLiteral("listSelectcourse"));

    const std::string key = grade.toStdString();
    // A connection of its own makes this a second database session, whose locks the form has to
    // wait for.
    auto connection = std::make_shared<data::odbc::Connection>(db->connectionString());
    const std::string backend = backendOf(connection);
    auto other =
        data::RecordSet::Open(connection, "select * from gradecourse_Info where grade = ?", {key});
    auto replacing = std::make_unique<data::Transaction>(*other);
    // Locks the grade itself. When a grade has no plan, the delete below finds no rows and so
    // locks none, and only this lock can hold the form back.
    replacing->LockKey(key);
    replacing->Execute("delete from gradecourse_Info where grade = ?", {key});
    for (const char* course : {"数学", "语文"}) {
      other->AddNew();
      other->Fields(0).SetValue(key);
      other->Fields(1).SetValue(course);
      other->Update();
    }
    // The other user's commit comes once this form waits for it.
    std::string otherFailure;
    // The click below blocks this thread until the other user commits, so the commit has to come
    // from a second thread. An exception leaving that thread would end the whole program, so its
    // text is kept and checked after the join.
    std::thread otherUser([&] {
      try {
        waitUntilBlockedBy(backend);
        replacing->Commit();
      } catch (const std::exception& error) {
        otherFailure = error.what();
      }
    });
    // Every step of the form's own while it waits: under the busy cursor, the form
    // painted afresh before the first.
    PaintCounter paints(form.get());
    const int paintsBefore = paints.count;
    QList<int> cursors;
    int paintsAtFirstStep = -1;
    const std::thread::id formThread = std::this_thread::get_id();
    data::fault::SetHook([&](data::fault::Step, std::string_view) -> std::optional<std::string> {
      // The hook is also reached from the other user's thread. Its steps are left out, as they say
      // nothing about the form and would write to `cursors` from two threads at once.
      if (std::this_thread::get_id() != formThread) return std::nullopt;
      // Recorded only once, so the value tells how often the form had been painted when its first
      // database step began.
      if (paintsAtFirstStep < 0) paintsAtFirstStep = paints.count;
      const QCursor* cursor = QGuiApplication::overrideCursor();
      // -1 stands for no override cursor, so a step taken without the busy cursor fails the
      // comparison below.
      cursors.append(cursor ? cursor->shape() : -1);
      return std::nullopt;
    });
    Click(form.get(), QStringLiteral("cmdModify"));
    // The hook refers to local variables and must be gone before they are.
    data::fault::SetHook({});
    // Joined before `otherFailure` is read, since the other thread may still be writing to it.
    otherUser.join();
    QVERIFY2(otherFailure.empty(), otherFailure.c_str());
    // The next comparison would also hold for an empty list, so at least one step must have been
    // seen.
    QVERIFY(!cursors.isEmpty());
    QCOMPARE(cursors, QList<int>(cursors.size(), Qt::WaitCursor));
    QVERIFY(paintsAtFirstStep > paintsBefore);
    // The busy cursor has to be taken back, or it would stay over the whole application.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    QCOMPARE(boxes->texts(), QStringList{"课程设置成功！"});
    // The form confirmed last, so only its plan may remain. Rows of the other plan left over would
    // mean that the two replacements had overlapped.
    QCOMPARE(StoredRows(*db, kAllPlans), plansWith(grade, mine));
  }

  // 32768 is one more than a signed 16-bit integer can hold, so a row or list index kept in such a
  // type would overflow here.
  void planOfMoreThan32767Courses() {
    const int count = 32768;
    // The rows are generated inside the database: SQLite by a recursive query, PostgreSQL by
    // generate_series. The count is passed as text, hence the casts.
    db->execute(db->engine() == Engine::SQLite
                    ? "with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                      "cast(? as integer)) "
                      "insert into gradecourse_Info select '初中三年级', 'c' || i from n"
                    : "insert into gradecourse_Info select '初中三年级', 'c' || i "
                      "from generate_series(1, cast(? as integer)) as i",
                {std::to_string(count)});
    auto form = open();
    run(form.get(), {QStringLiteral("pick:初中三年级"), QStringLiteral("cmdSet"),
                     QStringLiteral("add:0"), QStringLiteral("cmdModify")});
    QCOMPARE(boxes->texts(), QStringList{"课程设置成功！"});
    const auto stored = db->rows(
        "select count(*), min(course_Name) from gradecourse_Info where grade = '初中三年级'");
    // The stored 32768 courses plus the one added by "add:0" make 32769.
    QCOMPARE(stored.front()[0], std::optional<std::string>(std::to_string(count + 1)));
    auto* plan = Control<QListWidget>(form.get(), QStringLiteral("listSelectcourse"));
    QCOMPARE(plan->count(), count + 1);
    // Index 32767 is the last of the courses stored before. "c32768" there shows that none was
    // lost or moved; the added course follows it.
    QCOMPARE(plan->item(count - 1)->text(), QStringLiteral("c%1").arg(count));
  }

  void exitUnloadsTheForm() {
    // Ownership is released because the form deletes itself on exit, and a unique_ptr would delete
    // it a second time. The QPointer becomes null once it is gone.
    QPointer<frmSetcourseinfo> form = showForm().release();
    Click(form, QStringLiteral("cmdExit"));
    // Retries while running the event loop, so a deletion that is only scheduled by the click can
    // take place.
    QTRY_VERIFY(form.isNull());
    QVERIFY(boxes->boxes().isEmpty());
  }

 private:
  // Stores the four courses under the numbers 1 to 4 and the plans in the order of kPlans before
  // the form is shown, so that the form can read them from the start.
  std::unique_ptr<frmSetcourseinfo> open() {
    for (int i = 0; i < kCourses.size(); ++i)
      db->execute("insert into course_Info values (?, ?, ?, ?)",
                  {std::to_string(i + 1), kCourses[i].toStdString(), "必修", "描述"});
    StoreRows(*db, "insert into gradecourse_Info values (?, ?)", kPlans);
    return showForm();
  }

  static std::unique_ptr<frmSetcourseinfo> showForm() {
    auto form = std::make_unique<frmSetcourseinfo>();
    if (!ShowActive(form.get())) qFatal("the form did not become active");
    return form;
  }

  // The server process of a PostgreSQL connection; SQLite has none.
  std::string backendOf(const std::shared_ptr<data::odbc::Connection>& connection) const {
    if (db->engine() != Engine::PostgreSQL) return {};
    // Asked on the very connection that will hold the lock, since the process number belongs to
    // that session. An empty answer would be treated like SQLite below.
    return data::RecordSet::Open(connection, "select pg_backend_pid()", {})
        ->Fields(0)
        .Value()
        .value_or("");
  }

  // Returns once another connection waits for a lock that `backend` holds, or
  // after a few seconds. SQLite tells no one who waits: a short pause there,
  // well within the lock timeout of the test's data source.
  void waitUntilBlockedBy(const std::string& backend) const {
    using namespace std::chrono_literals;
    // No process number means SQLite. The pause only makes it likely that the form is already
    // waiting; nothing confirms it.
    if (backend.empty()) {
      std::this_thread::sleep_for(300ms);
      return;
    }
    // After the limit the function returns without an error. The caller then commits in any case,
    // so a form that is waiting is released and the run does not hang.
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    // Asks PostgreSQL repeatedly whether some session lists `backend` among those blocking it. The
    // query runs through `db` and not through the connection that holds the transaction.
    while (std::chrono::steady_clock::now() < giveUp &&
           db->rows("select pid from pg_stat_activity "
                    "where cast(? as integer) = any(pg_blocking_pids(pid))",
                    {backend})
               .empty())
      std::this_thread::sleep_for(20ms);
  }
};

QTEST_MAIN(GradePlanTest)
#include "frm_setcourseinfo_test.moc"
