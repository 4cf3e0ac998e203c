// The record browser's mechanics, run through the class browser.

#include "forms/classes/frm_modifyclassinfo.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "forms/common/fixed_lists.h"
#include "tests/forms/form_driver.h"
#include "tests/support/failing_commits.h"
#include "tests/support/gui.h"
#include "tests/support/test_database.h"

using velmora::frmModifyclassinfo;
using velmora::MessageBoxRequest;
using namespace velmora::test;

namespace {

const QStringList kFields = {QStringLiteral("txtClassno"), QStringLiteral("comboGrade"),
                             QStringLiteral("txtDirector"), QStringLiteral("txtClassroom")};
const QStringList kNavigation = {QStringLiteral("Frame2"), QStringLiteral("firstCommand"),
                                 QStringLiteral("previousCommand"), QStringLiteral("nextCommand"),
                                 QStringLiteral("lastCommand")};
const QStringList kEditing = {QStringLiteral("Frame3"), QStringLiteral("editCommand"),
                              QStringLiteral("updateCommand"), QStringLiteral("cancelCommand"),
                              QStringLiteral("deleteCommand")};

const QList<QStringList> kClasses = {
    {QStringLiteral("1"), QStringLiteral("初中一年级"), QStringLiteral("王老师"),
     QStringLiteral("101")},
    {QStringLiteral("2"), QStringLiteral("初中二年级"), QStringLiteral("李老师"),
     QStringLiteral("202")},
    {QStringLiteral("3"), QStringLiteral("高中一年级"), QStringLiteral("张老师"),
     QStringLiteral("303")},
};

const char* const kInsertClass = "insert into class_Info values (?, ?, ?, ?)";
const char* const kAllClasses = "select class_No, Grade, director, classroom from class_Info";
const QString kNothingToCancel = QStringLiteral("什么都没有修改，有什么好取消的！");
const QString kEditFirst = QStringLiteral("请先修改班级信息");
const QString kConflict =
    QStringLiteral("该记录已被其他用户修改或删除，操作未执行。\n已重新读取全部记录。");

QString classRow(int index) { return kClasses[index].join(QLatin1Char('|')); }

QStringList classRows(std::initializer_list<int> indexes) {
  QStringList rows;
  for (int index : indexes) rows.append(classRow(index));
  rows.sort();
  return rows;
}

QString shown(const QWidget* form) { return Texts(form, kFields); }

// What the user sees enabled in browse mode, or in edit mode.
QStringList modeStates(bool editing) {
  QStringList states;
  for (const QString& name : kFields) states.append(name + (editing ? ":on" : ":off"));
  for (const QString& name : kNavigation) states.append(name + (editing ? ":off" : ":on"));
  for (const QString& name : kEditing) states.append(name + ":on");
  return states;
}

QStringList currentStates(const QWidget* form) {
  return EnabledStates(form, kFields + kNavigation + kEditing);
}

QStringList classNumbers(const QStringList& rows) {
  QStringList numbers;
  for (const QString& row : rows) numbers.append(row.section(QLatin1Char('|'), 0, 0));
  return numbers;
}

// The class numbers met by pressing "下一条记录" once per record, from the record on show.
QStringList walkForward(QWidget* form, qsizetype count) {
  QStringList seen;
  for (qsizetype i = 0; i < count; ++i) {
    Click(form, QStringLiteral("nextCommand"));
    seen.append(Texts(form, {QStringLiteral("txtClassno")}));
  }
  seen.sort();
  return seen;
}

}  // namespace

class ClassBrowserTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void loadShowsFirstRecordInBrowseMode() {
    auto form = open(3);
    QCOMPARE(form->objectName(), QStringLiteral("frmModifyclassinfo"));
    QCOMPARE(form->windowTitle(), QStringLiteral("修改班级信息"));
    QCOMPARE(shown(form.get()), classRow(0));
    QCOMPARE(currentStates(form.get()), modeStates(false));
    // The stored grade is on show although the list is still empty.
    QCOMPARE(Control<QComboBox>(form.get(), QStringLiteral("comboGrade"))->count(), 0);
    QVERIFY(boxes->boxes().isEmpty());
  }

  void nullColumnIsShownEmpty() {
    db->execute("insert into class_Info (class_No, Grade, director) values (?, ?, ?)",
                {"4", "初中三年级", "孙老师"});
    auto form = open(0);
    QCOMPARE(shown(form.get()), QStringLiteral("4|初中三年级|孙老师|"));
  }

  void failedReadIsReportedAndLeavesTheFormInert() {
    db->breakConnection();
    auto form = open(0);
    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY2(boxes->texts().first().startsWith(kConnectionFailure),
             qPrintable(boxes->texts().first()));
    boxes->clear();
    Perform(form.get(), {QStringLiteral("nextCommand"), QStringLiteral("previousCommand"),
                         QStringLiteral("editCommand"), QStringLiteral("updateCommand"),
                         QStringLiteral("deleteCommand")});
    QCOMPARE(boxes->texts(), QStringList());
    QCOMPARE(shown(form.get()), QStringLiteral("|||"));
    QCOMPARE(currentStates(form.get()), modeStates(false));
  }

  void arrangementCaptionsAndFonts() {
    auto form = open(1);
    QWidget* fields = Control(form.get(), QStringLiteral("txtClassno"))->parentWidget();
    auto* frame2 = Control<QGroupBox>(form.get(), QStringLiteral("Frame2"));
    auto* frame3 = Control<QGroupBox>(form.get(), QStringLiteral("Frame3"));
    QCOMPARE(frame2->title(), QStringLiteral("查看班级信息"));
    QCOMPARE(frame3->title(), QStringLiteral("修改班级信息"));
    QVERIFY(frame2->geometry().top() >= fields->geometry().bottom());
    QVERIFY(frame3->geometry().top() >= frame2->geometry().bottom());
    QCOMPARE(frame2->width(), frame3->width());

    const QList<QPair<QGroupBox*, QStringList>> rows = {
        {frame2,
         {QStringLiteral("firstCommand|第一条记录"), QStringLiteral("previousCommand|上一条记录"),
          QStringLiteral("nextCommand|下一条记录"), QStringLiteral("lastCommand|最后一条记录")}},
        {frame3,
         {QStringLiteral("editCommand|修改记录"), QStringLiteral("updateCommand|更新数据"),
          QStringLiteral("cancelCommand|取消修改记录"), QStringLiteral("deleteCommand|删除记录")}},
    };
    for (const auto& [frame, buttons] : rows) {
      QPushButton* previous = nullptr;
      for (const QString& entry : buttons) {
        const QStringList parts = entry.split(QLatin1Char('|'));
        auto* button = Control<QPushButton>(frame, parts[0]);
        QCOMPARE(button->text(), parts[1]);
        QCOMPARE(FontFault(button, 12.0, false), QString());
        if (previous) {
          QCOMPARE(button->y(), previous->y());
          QVERIFY(button->x() > previous->geometry().right());
        }
        previous = button;
      }
    }
    QVERIFY(Control(form.get(), QStringLiteral("lastCommand"))->width() >
            Control(form.get(), QStringLiteral("firstCommand"))->width());
    QVERIFY(Control(form.get(), QStringLiteral("cancelCommand"))->width() >
            Control(form.get(), QStringLiteral("editCommand"))->width());

    const QStringList labels = {QStringLiteral("Label1|班号：|txtClassno"),
                                QStringLiteral("Label2|年级：|comboGrade"),
                                QStringLiteral("Label3|班主任：|txtDirector"),
                                QStringLiteral("Label4|教室：|txtClassroom")};
    for (const QString& entry : labels) {
      const QStringList parts = entry.split(QLatin1Char('|'));
      auto* label = Control<QLabel>(form.get(), parts[0]);
      QWidget* field = Control(form.get(), parts[2]);
      QCOMPARE(label->text(), parts[1]);
      QCOMPARE(label->buddy(), field);
      QVERIFY(label->geometry().right() < field->x());
      for (QWidget* widget : {static_cast<QWidget*>(label), field})
        QCOMPARE(FontFault(widget, 10.8, true), QString());
    }
    // Class number and grade above, head teacher and classroom below.
    QVERIFY(Control(form.get(), QStringLiteral("txtDirector"))->y() >
            Control(form.get(), QStringLiteral("txtClassno"))->y());
    QVERIFY(Control(form.get(), QStringLiteral("comboGrade"))->x() >
            Control(form.get(), QStringLiteral("txtClassno"))->x());
    QVERIFY(Control(form.get(), QStringLiteral("txtClassroom"))->width() >
            Control(form.get(), QStringLiteral("txtDirector"))->width());
    QCOMPARE(Control(form.get(), QStringLiteral("comboGrade"))->width(),
             Control(form.get(), QStringLiteral("txtClassroom"))->width());
  }

  void navigation_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("shownIndex");
    QTest::newRow("next") << 3 << QStringList{"nextCommand"} << 1;
    QTest::newRow("next-from-last-wraps-to-first")
        << 3 << QStringList{"lastCommand", "nextCommand"} << 0;
    QTest::newRow("next-round-the-table")
        << 3 << QStringList{"nextCommand", "nextCommand", "nextCommand"} << 0;
    QTest::newRow("previous") << 3 << QStringList{"lastCommand", "previousCommand"} << 1;
    QTest::newRow("previous-from-first-wraps-to-last") << 3 << QStringList{"previousCommand"} << 2;
    QTest::newRow("last") << 3 << QStringList{"lastCommand"} << 2;
    QTest::newRow("first-after-last") << 3 << QStringList{"lastCommand", "firstCommand"} << 0;
    QTest::newRow("next-with-one-record") << 1 << QStringList{"nextCommand"} << 0;
    QTest::newRow("previous-with-one-record") << 1 << QStringList{"previousCommand"} << 0;
    QTest::newRow("last-with-one-record") << 1 << QStringList{"lastCommand"} << 0;
  }
  void navigation() {
    QFETCH(int, count);
    QFETCH(QStringList, steps);
    QFETCH(int, shownIndex);
    auto form = open(count);
    Perform(form.get(), steps);
    QCOMPARE(shown(form.get()), classRow(shownIndex));
    QCOMPARE(currentStates(form.get()), modeStates(false));
    QVERIFY(boxes->boxes().isEmpty());
  }

  void enabledStates_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("editing");
    QTest::newRow("after-edit") << QStringList{"editCommand"} << true;
    QTest::newRow("after-edit-pressed-twice") << QStringList{"editCommand", "editCommand"} << true;
    QTest::newRow("after-cancel-in-edit-mode")
        << QStringList{"editCommand", "cancelCommand"} << false;
    QTest::newRow("after-cancel-in-browse-mode") << QStringList{"cancelCommand"} << false;
    QTest::newRow("after-update-in-browse-mode") << QStringList{"updateCommand"} << false;
    QTest::newRow("after-successful-update")
        << QStringList{"editCommand", "txtDirector=赵老师", "updateCommand"} << false;
    QTest::newRow("after-refused-update")
        << QStringList{"editCommand", "txtDirector=", "updateCommand"} << true;
    QTest::newRow("after-delete-in-edit-mode")
        << QStringList{"editCommand", "deleteCommand"} << true;
    QTest::newRow("after-delete-in-browse-mode") << QStringList{"deleteCommand"} << false;
  }
  void enabledStates() {
    QFETCH(QStringList, steps);
    QFETCH(bool, editing);
    auto form = open(3);
    Perform(form.get(), steps);
    QCOMPARE(currentStates(form.get()), modeStates(editing));
  }

  void cancel_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("cancelBoxes");
    QTest::addColumn<int>("shownIndex");
    QTest::newRow("in-browse-mode") << QStringList{} << QStringList{kNothingToCancel} << 0;
    QTest::newRow("in-browse-mode-on-another-record")
        << QStringList{"lastCommand"} << QStringList{kNothingToCancel} << 2;
    QTest::newRow("in-edit-mode-discards-the-edits")
        << QStringList{"nextCommand",       "editCommand",        "txtClassno=7",
                       "comboGrade=预科班", "txtDirector=赵老师", "txtClassroom=909"}
        << QStringList{} << 1;
  }
  void cancel() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, cancelBoxes);
    QFETCH(int, shownIndex);
    auto form = open(3);
    Perform(form.get(), steps);
    boxes->clear();
    Click(form.get(), QStringLiteral("cancelCommand"));
    QCOMPARE(boxes->texts(), cancelBoxes);
    QCOMPARE(shown(form.get()), classRow(shownIndex));
    QCOMPARE(currentStates(form.get()), modeStates(false));

    // Back in browse mode, whatever mode Cancel found.
    boxes->clear();
    Perform(form.get(), {QStringLiteral("updateCommand"), QStringLiteral("cancelCommand")});
    QCOMPARE(boxes->texts(), (QStringList{kEditFirst, kNothingToCancel}));
    QCOMPARE(StoredRows(*db, kAllClasses), classRows({0, 1, 2}));
  }

  void deleteRecord_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<QStringList>("storedAfter");
    QTest::addColumn<bool>("editing");
    QTest::newRow("first-record-shows-the-next")
        << 3 << QStringList{} << true << classRow(1) << classRows({1, 2}) << false;
    QTest::newRow("middle-record-shows-the-next")
        << 3 << QStringList{"nextCommand"} << true << classRow(2) << classRows({0, 2}) << false;
    QTest::newRow("last-record-shows-the-first")
        << 3 << QStringList{"lastCommand"} << true << classRow(0) << classRows({0, 1}) << false;
    QTest::newRow("only-record-leaves-the-fields-empty")
        << 1 << QStringList{} << true << QStringLiteral("|||") << QStringList{} << false;
    QTest::newRow("answered-cancel-keeps-the-record")
        << 3 << QStringList{"nextCommand"} << false << classRow(1) << classRows({0, 1, 2}) << false;
    QTest::newRow("in-edit-mode-keeps-edit-mode")
        << 3 << QStringList{"nextCommand", "editCommand", "txtDirector=赵老师"} << true
        << classRow(2) << classRows({0, 2}) << true;
    QTest::newRow("answered-cancel-in-edit-mode-shows-stored-values")
        << 3 << QStringList{"nextCommand", "editCommand", "txtDirector=赵老师"} << false
        << classRow(1) << classRows({0, 1, 2}) << true;
  }
  void deleteRecord() {
    QFETCH(int, count);
    QFETCH(QStringList, steps);
    QFETCH(bool, confirm);
    QFETCH(QString, shownAfter);
    QFETCH(QStringList, storedAfter);
    QFETCH(bool, editing);
    auto form = open(count);
    Perform(form.get(), steps);
    boxes->clear();
    boxes->answerNext(confirm);
    Click(form.get(), QStringLiteral("deleteCommand"));

    QCOMPARE(boxes->boxes().size(), 1);
    const RecordedBox& box = boxes->boxes().first();
    QCOMPARE(box.text, QStringLiteral("是否删除当前记录？"));
    QCOMPARE(box.caption, QStringLiteral("删除当前记录"));
    QCOMPARE(box.icon, MessageBoxRequest::Icon::None);
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::OkCancel);
    QCOMPARE(shown(form.get()), shownAfter);
    QCOMPARE(StoredRows(*db, kAllClasses), storedAfter);
    QCOMPARE(currentStates(form.get()), modeStates(editing));
    if (!editing) QCOMPARE(walkForward(form.get(), storedAfter.size()), classNumbers(storedAfter));
  }

  void emptyBrowserIgnoresButtons_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("stepBoxes");
    QTest::addColumn<bool>("editing");
    QTest::newRow("empty-table") << 0 << QStringList{} << QStringList{"没有纪录！"} << false;
    QTest::newRow("only-record-deleted")
        << 1 << QStringList{"deleteCommand"} << QStringList{"是否删除当前记录？"} << false;
    QTest::newRow("only-record-deleted-in-edit-mode")
        << 1 << QStringList{"editCommand", "deleteCommand"} << QStringList{"是否删除当前记录？"}
        << true;
  }
  void emptyBrowserIgnoresButtons() {
    QFETCH(int, count);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, stepBoxes);
    QFETCH(bool, editing);
    auto form = open(count);
    Perform(form.get(), steps);
    QCOMPARE(boxes->texts(), stepBoxes);
    boxes->clear();
    Perform(form.get(), {QStringLiteral("firstCommand"), QStringLiteral("previousCommand"),
                         QStringLiteral("nextCommand"), QStringLiteral("lastCommand"),
                         QStringLiteral("editCommand"), QStringLiteral("updateCommand"),
                         QStringLiteral("deleteCommand")});
    QCOMPARE(boxes->texts(), QStringList());
    QCOMPARE(shown(form.get()), QStringLiteral("|||"));
    QCOMPARE(currentStates(form.get()), modeStates(editing));
    if (editing) {
      Click(form.get(), QStringLiteral("cancelCommand"));
      QCOMPARE(boxes->texts(), QStringList());
      QCOMPARE(currentStates(form.get()), modeStates(false));
    }
  }

  void updateInBrowseModeAsksForEditFirst() {
    auto form = open(3);
    Click(form.get(), QStringLiteral("updateCommand"));
    QCOMPARE(boxes->texts(), QStringList{kEditFirst});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(FocusName(), QStringLiteral("updateCommand"));
    QCOMPARE(StoredRows(*db, kAllClasses), classRows({0, 1, 2}));
  }

  void updateRefused_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("blank-class-no") << "   |初中一年级|王老师|101"
                                    << "请输入班号！"
                                    << "txtClassno";
    QTest::newRow("letters-in-class-no-before-the-other-fields") << "1a|||"
                                                                 << "请输入数字！"
                                                                 << "updateCommand";
    QTest::newRow("blank-grade-before-the-fields-after-it") << "1| ||"
                                                            << "请选择年级！"
                                                            << "comboGrade";
    QTest::newRow("blank-director-before-the-classroom") << "1|初中一年级||"
                                                         << "请输入班主任姓名！"
                                                         << "txtDirector";
    QTest::newRow("blank-classroom") << "1|初中一年级|王老师|  "
                                     << "请输入教室号码！"
                                     << "txtClassroom";
    QTest::newRow("key-of-another-record") << "2|初中一年级|王老师|101"
                                           << "班号重复，请重新输入！"
                                           << "txtClassno";
    QTest::newRow("key-of-another-record-with-blanks") << " 3 |初中一年级|王老师|101"
                                                       << "班号重复，请重新输入！"
                                                       << "txtClassno";
  }
  void updateRefused() {
    QFETCH(QString, input);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    auto form = open(3);
    Click(form.get(), QStringLiteral("editCommand"));
    ReplaceTexts(form.get(), kFields, input);
    Click(form.get(), QStringLiteral("updateCommand"));
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(FocusName(), focus);
    QCOMPARE(shown(form.get()), input);
    QCOMPARE(currentStates(form.get()), modeStates(true));
    QCOMPARE(StoredRows(*db, kAllClasses), classRows({0, 1, 2}));
  }

  void updateReplaces_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    QTest::newRow("key-unchanged") << "1|初中一年级|赵老师|101"
                                   << "1|初中一年级|赵老师|101";
    QTest::newRow("key-unchanged-typed-with-blanks") << " 1 |初中一年级|赵老师|101"
                                                     << "1|初中一年级|赵老师|101";
    QTest::newRow("free-key") << "9|初中一年级|王老师|101"
                              << "9|初中一年级|王老师|101";
    QTest::newRow("leading-zero-is-another-key") << "02|初中一年级|王老师|101"
                                                 << "02|初中一年级|王老师|101";
    QTest::newRow("values-trimmed") << " 5 | 高中三年级 | 钱老师 | 505 "
                                    << "5|高中三年级|钱老师|505";
    QTest::newRow("grade-not-in-the-list") << "1|预科班|王老师|101"
                                           << "1|预科班|王老师|101";
    QTest::newRow("grade-typed-as-the-start-of-a-listed-one") << "1|高中|王老师|101"
                                                              << "1|高中|王老师|101";
  }
  void updateReplaces() {
    QFETCH(QString, input);
    QFETCH(QString, stored);
    db->execute("insert into student_Info (student_ID, class_No) values (?, ?)", {"100", "1"});
    auto form = open(3);
    Click(form.get(), QStringLiteral("editCommand"));
    ReplaceTexts(form.get(), kFields, input);
    Click(form.get(), QStringLiteral("updateCommand"));

    QCOMPARE(boxes->boxes().size(), 1);
    const RecordedBox& box = boxes->boxes().first();
    QCOMPARE(box.text, QStringLiteral("修改班级信息成功！"));
    QCOMPARE(box.caption, QStringLiteral("警告"));
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
    QStringList expected = classRows({1, 2}) << stored;
    expected.sort();
    QCOMPARE(StoredRows(*db, kAllClasses), expected);
    QCOMPARE(shown(form.get()), stored);
    QCOMPARE(currentStates(form.get()), modeStates(false));
    // Renumbering a class leaves its students' rows alone.
    QCOMPARE(StoredRows(*db, "select student_ID, class_No from student_Info"),
             QStringList{"100|1"});
  }

  void updatedRecordComesLast() {
    auto form = open(3);
    Perform(form.get(), {QStringLiteral("nextCommand"), QStringLiteral("editCommand"),
                         QStringLiteral("txtDirector=赵老师"), QStringLiteral("updateCommand")});
    QCOMPARE(shown(form.get()), QStringLiteral("2|初中二年级|赵老师|202"));
    QStringList order;
    for (int i = 0; i < 3; ++i) {
      Click(form.get(), QStringLiteral("nextCommand"));
      order.append(Texts(form.get(), {QStringLiteral("txtClassno")}));
    }
    QCOMPARE(order, (QStringList{"1", "3", "2"}));
  }

  void failedDuplicateLookupIsReported() {
    auto form = open(3);
    Perform(form.get(), {QStringLiteral("editCommand"), QStringLiteral("txtClassno=9")});
    db->breakConnection();
    Click(form.get(), QStringLiteral("updateCommand"));
    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY2(boxes->texts().first().startsWith(kConnectionFailure),
             qPrintable(boxes->texts().first()));
    QCOMPARE(currentStates(form.get()), modeStates(true));
    QCOMPARE(Texts(form.get(), {QStringLiteral("txtClassno")}), QStringLiteral("9"));
    QCOMPARE(StoredRows(*db, kAllClasses), classRows({0, 1, 2}));
  }

  void gradeList_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("copies");
    QTest::newRow("before-edit") << QStringList{} << 0;
    QTest::newRow("one-edit") << QStringList{"editCommand"} << 1;
    QTest::newRow("two-edits") << QStringList{"editCommand", "editCommand"} << 2;
    QTest::newRow("edit-cancel-edit")
        << QStringList{"editCommand", "cancelCommand", "editCommand"} << 2;
    QTest::newRow("edit-after-successful-update")
        << QStringList{"editCommand", "updateCommand", "editCommand"} << 2;
  }
  void gradeList() {
    QFETCH(QStringList, steps);
    QFETCH(int, copies);
    auto form = open(3);
    // A grade other than the list's first, which adding the list must not replace.
    Click(form.get(), QStringLiteral("lastCommand"));
    Perform(form.get(), steps);
    auto* combo = Control<QComboBox>(form.get(), QStringLiteral("comboGrade"));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
    QStringList expected;
    for (int i = 0; i < copies; ++i) expected += velmora::Grades();
    QCOMPARE(items, expected);
    QCOMPARE(combo->currentText(), QStringLiteral("高中一年级"));
  }

  void refusedAppendKeepsTheStoredRecord() {
    RefuseClassInserts(*db);
    auto form = open(3);
    Perform(form.get(), {QStringLiteral("editCommand"), QStringLiteral("txtDirector=REJECT"),
                         QStringLiteral("updateCommand")});
    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY2(boxes->texts().first().contains(QStringLiteral("append refused")),
             qPrintable(boxes->texts().first()));
    QCOMPARE(StoredRows(*db, kAllClasses), classRows({0, 1, 2}));
    QCOMPARE(currentStates(form.get()), modeStates(true));
    QCOMPARE(shown(form.get()), QStringLiteral("1|初中一年级|REJECT|101"));

    // The record set is as it was: the record is back and every record is there.
    boxes->clear();
    Click(form.get(), QStringLiteral("cancelCommand"));
    QCOMPARE(shown(form.get()), classRow(0));
    QCOMPARE(walkForward(form.get(), 3), (QStringList{"1", "2", "3"}));
    Perform(form.get(), {QStringLiteral("editCommand"), QStringLiteral("txtDirector=赵老师"),
                         QStringLiteral("updateCommand")});
    QCOMPARE(boxes->texts(), QStringList{"修改班级信息成功！"});
    QCOMPARE(StoredRows(*db, kAllClasses),
             (QStringList{"1|初中一年级|赵老师|101", classRow(1), classRow(2)}));
  }

  // The database refuses the replacement only at commit: the user sees its message,
  // the stored class is intact, no lock is left for other programs, and a retry
  // goes through.
  void failedCommitKeepsTheStoredRecord() {
    auto form = open(3);
    {
      FailingCommits failing(*db);
      Perform(form.get(), {QStringLiteral("editCommand"), QStringLiteral("txtDirector=赵老师"),
                           QStringLiteral("updateCommand")});
      QCOMPARE(boxes->boxes().size(), 1);
      QVERIFY2(boxes->texts().first().contains(QString::fromStdString(failing.message())),
               qPrintable(boxes->texts().first()));
    }
    QCOMPARE(StoredRows(*db, kAllClasses), classRows({0, 1, 2}));
    QCOMPARE(currentStates(form.get()), modeStates(true));
    db->execute("update class_Info set classroom = '909' where class_No = '3'");

    boxes->clear();
    Click(form.get(), QStringLiteral("updateCommand"));
    QCOMPARE(boxes->texts(), QStringList{"修改班级信息成功！"});
    QCOMPARE(StoredRows(*db, kAllClasses),
             (QStringList{"1|初中一年级|赵老师|101", classRow(1), "3|高中一年级|张老师|909"}));
  }

  void refusedDeleteKeepsTheRecordOnShow() {
    RefuseClassDeletes(*db);
    QList<QStringList> classes = kClasses;
    classes[1][2] = QStringLiteral("KEEP");
    StoreRows(*db, kInsertClass, classes);
    auto form = open(0);
    const QString kept = QStringLiteral("2|初中二年级|KEEP|202");
    Perform(form.get(), {QStringLiteral("nextCommand"), QStringLiteral("deleteCommand")});
    QCOMPARE(boxes->boxes().size(), 2);
    QVERIFY2(boxes->texts().last().contains(QStringLiteral("delete refused")),
             qPrintable(boxes->texts().last()));
    QCOMPARE(shown(form.get()), kept);
    QCOMPARE(StoredRows(*db, kAllClasses), (QStringList{classRow(0), kept, classRow(2)}));
    QCOMPARE(walkForward(form.get(), 3), (QStringList{"1", "2", "3"}));
  }

  void conflict_data() {
    QTest::addColumn<QString>("otherChange");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("storedAfter");
    const QString changed =
        QStringLiteral("update class_Info set director = '孙老师' where class_No = '1'");
    const QString deleted = QStringLiteral("delete from class_Info where class_No = '1'");
    const QStringList update = {"editCommand", "txtClassroom=909", "updateCommand"};
    const QStringList remove = {"deleteCommand"};
    const QStringList afterChange = {"1|初中一年级|孙老师|101", classRow(1), classRow(2)};
    QTest::newRow("update-of-a-row-changed-meanwhile") << changed << update << afterChange;
    QTest::newRow("update-of-a-row-deleted-meanwhile") << deleted << update << classRows({1, 2});
    QTest::newRow("delete-of-a-row-changed-meanwhile") << changed << remove << afterChange;
    QTest::newRow("delete-of-a-row-deleted-meanwhile") << deleted << remove << classRows({1, 2});
  }
  void conflict() {
    QFETCH(QString, otherChange);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, storedAfter);
    auto form = open(3);
    db->execute(otherChange.toStdString());
    Perform(form.get(), steps);

    QCOMPARE(boxes->texts().last(), kConflict);
    QCOMPARE(StoredRows(*db, kAllClasses), storedAfter);
    // The browser read the table again and shows its first row.
    const Row first = db->rows(kAllClasses).front();
    QStringList firstValues;
    for (const auto& value : first) firstValues.append(QString::fromStdString(value.value_or("")));
    QCOMPARE(shown(form.get()), firstValues.join(QLatin1Char('|')));
    QCOMPARE(currentStates(form.get()), modeStates(false));
    QCOMPARE(walkForward(form.get(), storedAfter.size()), classNumbers(storedAfter));

    // And goes on working.
    boxes->clear();
    Perform(form.get(), {QStringLiteral("editCommand"), QStringLiteral("txtClassroom=808"),
                         QStringLiteral("updateCommand")});
    QCOMPARE(boxes->texts(), QStringList{"修改班级信息成功！"});
  }

 private:
  std::unique_ptr<frmModifyclassinfo> open(int count) {
    StoreRows(*db, kInsertClass, kClasses.mid(0, count));
    auto form = std::make_unique<frmModifyclassinfo>();
    if (!ShowActive(form.get())) qFatal("the browser did not become active");
    return form;
  }
};

QTEST_MAIN(ClassBrowserTest)
#include "frm_modifyclassinfo_test.moc"
