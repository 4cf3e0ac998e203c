// The result browser where it departs from the other browsers: its modes told
// apart by "更新数据" and "取消修改记录", lists that grow with every Edit, an Update
// in place followed by a fresh read, and a Delete followed by a fresh read.

#include "forms/results/frm_modifyresult.h"

#include <QComboBox>
#include <QGroupBox>
#include <QtTest>
#include <memory>

#include "forms/common/fixed_lists.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/school_rows.h"
#include "tests/support/gui.h"

using velmora::frmModifyresult;
using velmora::MessageBoxRequest;
using namespace velmora::test;

namespace {

// In the order of the columns of result_Info.
const QStringList kFields = {QStringLiteral("comboExamtype"), QStringLiteral("comboSID"),
                             QStringLiteral("txtName"),       QStringLiteral("comboClassno"),
                             QStringLiteral("comboCourse"),   QStringLiteral("txtResult")};
const QStringList kNavigation = {QStringLiteral("firstCommand"), QStringLiteral("previousCommand"),
                                 QStringLiteral("nextCommand"), QStringLiteral("lastCommand")};
const QStringList kEditOnly = {QStringLiteral("updateCommand"), QStringLiteral("cancelCommand")};
const QStringList kAlwaysOn = {QStringLiteral("Frame2"), QStringLiteral("Frame3"),
                               QStringLiteral("editCommand"), QStringLiteral("deleteCommand")};
const QStringList kLists = {QStringLiteral("comboExamtype"), QStringLiteral("comboClassno"),
                            QStringLiteral("comboSID"), QStringLiteral("comboCourse")};

const QStringList kResults = {
    QStringLiteral("2000期中|1001|张三|101|语文|80"),
    QStringLiteral("2000期中|1003|王五|102|英语|88"),
    QStringLiteral("2001期末|1002|李四|101|数学|92"),
};

const QString kUpdated = QStringLiteral("修改成绩成功！");
const QString kConflict =
    QStringLiteral("该记录已被其他用户修改或删除，操作未执行。\n已重新读取全部记录。");

QStringList sorted(QStringList rows) {
  rows.sort();
  return rows;
}

QStringList results(std::initializer_list<int> indexes) {
  QStringList rows;
  for (int index : indexes) rows.append(kResults[index]);
  return sorted(rows);
}

QStringList modeStates(bool editing) {
  QStringList states;
  for (const QString& name : kFields) states.append(name + (editing ? ":on" : ":off"));
  for (const QString& name : kNavigation) states.append(name + (editing ? ":off" : ":on"));
  for (const QString& name : kEditOnly) states.append(name + (editing ? ":on" : ":off"));
  for (const QString& name : kAlwaysOn) states.append(name + ":on");
  return states;
}

QStringList currentStates(const QWidget* form) {
  return EnabledStates(form, kFields + kNavigation + kEditOnly + kAlwaysOn);
}

QString shown(const QWidget* form) { return Texts(form, kFields); }

QString joined(const Row& row) {
  QStringList values;
  for (const auto& value : row) values.append(QString::fromStdString(value.value_or("")));
  return values.join(QLatin1Char('|'));
}

}  // namespace

class ResultBrowserTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void loadShowsFirstRecordInBrowseMode() {
    auto form = open(3);
    QCOMPARE(form->objectName(), QStringLiteral("frmModifyresult"));
    QCOMPARE(form->windowTitle(), QStringLiteral("修改成绩信息"));
    QCOMPARE(Control<QGroupBox>(form.get(), QStringLiteral("Frame2"))->title(),
             QStringLiteral("查看成绩信息"));
    QCOMPARE(Control<QGroupBox>(form.get(), QStringLiteral("Frame3"))->title(),
             QStringLiteral("修改成绩信息"));
    QCOMPARE(shown(form.get()), kResults[0]);
    QCOMPARE(currentStates(form.get()), modeStates(false));
    for (const QString& list : kLists) QCOMPARE(Items(form.get(), list), QStringList());
    QVERIFY(boxes->boxes().isEmpty());

    QStringList walked;
    for (int i = 0; i < 3; ++i) {
      Click(form.get(), QStringLiteral("previousCommand"));
      walked.append(shown(form.get()));
    }
    QCOMPARE(walked, (QStringList{kResults[2], kResults[1], kResults[0]}));
  }

  void enabledStates_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("editing");
    QTest::newRow("after-edit") << QStringList{"editCommand"} << true;
    QTest::newRow("after-edit-pressed-twice") << QStringList{"editCommand", "editCommand"} << true;
    QTest::newRow("after-cancel") << QStringList{"editCommand", "cancelCommand"} << false;
    QTest::newRow("after-successful-update")
        << QStringList{"editCommand", "txtResult=81", "updateCommand"} << false;
    QTest::newRow("after-refused-update")
        << QStringList{"editCommand", "txtResult=", "updateCommand"} << true;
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

  void lists_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("copies");  // of the exam numbers and of the class numbers
    QTest::addColumn<QString>("students");
    QTest::newRow("before-edit") << QStringList{} << 0 << "";
    QTest::newRow("one-edit") << QStringList{"editCommand"} << 1 << "";
    QTest::newRow("two-edits") << QStringList{"editCommand", "editCommand"} << 2 << "";
    QTest::newRow("cancel-keeps-them")
        << QStringList{"editCommand", "comboClassno>101", "cancelCommand", "editCommand"} << 2
        << "1001,1002";
    QTest::newRow("picks-append-students")
        << QStringList{"editCommand", "comboClassno>101", "comboClassno>102"} << 1
        << "1001,1002,1003";
    QTest::newRow("refused-update-keeps-them")
        << QStringList{"editCommand", "comboClassno>101", "txtResult=", "updateCommand"} << 1
        << "1001,1002";
    QTest::newRow("delete-keeps-them")
        << QStringList{"editCommand", "comboClassno>101", "deleteCommand"} << 1 << "1001,1002";
    QTest::newRow("successful-update-empties-them")
        << QStringList{"editCommand", "comboClassno>101", "updateCommand"} << 0 << "";
    QTest::newRow("edit-after-successful-update")
        << QStringList{"editCommand", "editCommand", "updateCommand", "editCommand"} << 1 << "";
  }
  void lists() {
    QFETCH(QStringList, steps);
    QFETCH(int, copies);
    QFETCH(QString, students);
    auto form = open(3);
    Perform(form.get(), steps);
    QStringList exams;
    QStringList classes;
    for (int i = 0; i < copies; ++i) {
      exams += velmora::ExamNumbers();
      classes += kClassNumbers;
    }
    QCOMPARE(Items(form.get(), QStringLiteral("comboExamtype")), exams);
    QCOMPARE(Items(form.get(), QStringLiteral("comboClassno")), classes);
    QCOMPARE(Items(form.get(), QStringLiteral("comboSID")).join(QLatin1Char(',')), students);
  }

  void editKeepsTheRecordOnShow() {
    auto form = open(3);
    Perform(form.get(), {"nextCommand", "editCommand", "editCommand"});
    QCOMPARE(shown(form.get()), kResults[1]);
  }

  void updateRefused_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank-exam") << "  |1001|张三|101|语文|80"
                                << "请输入考试编号!";
    QTest::newRow("blank-class-before-the-student") << "2000期中||张三||语文|80"
                                                    << "请选择班号!";
    QTest::newRow("blank-student") << "2000期中| |张三|101|语文|80"
                                   << "请选择学号!";
    QTest::newRow("blank-course") << "2000期中|1001|张三|101||80"
                                  << "请选择课程!";
    QTest::newRow("blank-score") << "2000期中|1001|张三|101|语文|  "
                                 << "请输入分数!";
    QTest::newRow("letters-in-the-score-only-once-the-rest-is-filled") << "2000期中|1001|张三|||8a"
                                                                       << "请选择班号!";
    QTest::newRow("letters-in-the-score") << "2000期中|1001|张三|101|语文|8a"
                                          << "分数请输入数字!";
  }
  void updateRefused() {
    QFETCH(QString, input);
    QFETCH(QString, message);
    auto form = open(3);
    Click(form.get(), QStringLiteral("editCommand"));
    ReplaceTexts(form.get(), kFields, input);
    Click(form.get(), QStringLiteral("updateCommand"));
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(FocusName(), QStringLiteral("updateCommand"));
    QCOMPARE(shown(form.get()), input);
    QCOMPARE(currentStates(form.get()), modeStates(true));
    QCOMPARE(StoredRows(*db, kAllResults), results({0, 1, 2}));
  }

  void updatesInPlace_data() {
    QTest::addColumn<QString>("onShow");  // the button that brings the record to change
    QTest::addColumn<int>("changed");
    QTest::addColumn<QString>("input");
    QTest::newRow("middle-record") << "nextCommand" << 1 << "2001期中|1003|王五|102|物理|77";
    QTest::newRow("last-record") << "lastCommand" << 2 << "2001期末|1002|李四|101|数学|93";
    QTest::newRow("values-kept-with-their-blanks")
        << "nextCommand" << 1 << " 2000期末 |1003| 王五 |102|英语| 75 ";
    QTest::newRow("empty-name") << "firstCommand" << 0 << "2000期中|1001||101|语文|80";
    QTest::newRow("triple-of-another-record")
        << "nextCommand" << 1 << "2001期末|1002|李四|101|数学|60";
  }
  void updatesInPlace() {
    QFETCH(QString, onShow);
    QFETCH(int, changed);
    QFETCH(QString, input);
    auto form = open(3);
    // Neither deleting nor adding a row is needed to change one.
    db->refuse("DELETE", "result_Info", "true", "delete refused");
    db->refuse("INSERT", "result_Info", "true", "append refused");
    Perform(form.get(), {onShow, "editCommand"});
    ReplaceTexts(form.get(), kFields, input);
    Click(form.get(), QStringLiteral("updateCommand"));

    QCOMPARE(boxes->boxes().size(), 1);
    const RecordedBox& box = boxes->boxes().first();
    QCOMPARE(box.text, kUpdated);
    QCOMPARE(box.caption, QStringLiteral("警告"));
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
    QStringList expected = kResults;
    expected[changed] = input;
    QCOMPARE(StoredRows(*db, kAllResults), sorted(expected));
    QCOMPARE(shown(form.get()), joined(db->rows("select * from result_Info").back()));
    QCOMPARE(currentStates(form.get()), modeStates(false));
    for (const QString& list : kLists) QCOMPARE(Items(form.get(), list), QStringList());
  }

  void updatesThroughTheCascade() {
    auto form = open(3);
    Perform(form.get(), {"nextCommand", "editCommand", "comboExamtype>2001期中", "comboClassno>101",
                         "comboSID>1002", "comboCourse>数学", "txtResult=70", "updateCommand"});
    QCOMPARE(boxes->texts(), QStringList{kUpdated});
    QCOMPARE(StoredRows(*db, kAllResults),
             sorted({kResults[0], "2001期中|1002|李四|101|数学|70", kResults[2]}));
  }

  void deleteRecord_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("storedAfter");
    QTest::addColumn<bool>("editing");
    QTest::newRow("first-record") << QStringList{} << true << results({1, 2}) << false;
    QTest::newRow("last-record") << QStringList{"lastCommand"} << true << results({0, 1}) << false;
    QTest::newRow("in-edit-mode-keeps-edit-mode")
        << QStringList{"nextCommand", "editCommand", "txtResult=1"} << true << results({0, 2})
        << true;
    QTest::newRow("answered-cancel")
        << QStringList{"nextCommand"} << false << results({0, 1, 2}) << false;
    QTest::newRow("answered-cancel-in-edit-mode-shows-the-stored-values")
        << QStringList{"nextCommand", "editCommand", "txtResult=1"} << false << results({0, 1, 2})
        << true;
  }
  void deleteRecord() {
    QFETCH(QStringList, steps);
    QFETCH(bool, confirm);
    QFETCH(QStringList, storedAfter);
    QFETCH(bool, editing);
    auto form = open(3);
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
    QCOMPARE(StoredRows(*db, kAllResults), storedAfter);
    QCOMPARE(currentStates(form.get()), modeStates(editing));
    // OK: the table read again, its last record on show. Cancel: the record on show.
    const QString expected =
        confirm ? joined(db->rows("select * from result_Info").back()) : kResults[1];
    QCOMPARE(shown(form.get()), expected);
    if (editing) {
      Click(form.get(), QStringLiteral("cancelCommand"));
      QCOMPARE(shown(form.get()), expected);
      QCOMPARE(currentStates(form.get()), modeStates(false));
    }
  }

  void nothingToActOn_data() {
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
  void nothingToActOn() {
    QFETCH(int, count);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, stepBoxes);
    QFETCH(bool, editing);
    auto form = open(count);
    Perform(form.get(), steps);
    QCOMPARE(boxes->texts(), stepBoxes);
    boxes->clear();
    QStringList presses = kNavigation + QStringList{"editCommand", "deleteCommand"};
    if (editing) presses = QStringList{"updateCommand", "editCommand", "deleteCommand"};
    Perform(form.get(), presses);
    QCOMPARE(boxes->texts(), QStringList());
    QCOMPARE(shown(form.get()), QStringLiteral("|||||"));
    QCOMPARE(currentStates(form.get()), modeStates(editing));
    if (editing) {
      Click(form.get(), QStringLiteral("cancelCommand"));
      QCOMPARE(boxes->texts(), QStringList());
      QCOMPARE(currentStates(form.get()), modeStates(false));
    }
  }

  void conflict_data() {
    QTest::addColumn<QString>("otherChange");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("storedAfter");
    const QString changed =
        QStringLiteral("update result_Info set result = '81' where student_ID = '1001'");
    const QString deleted = QStringLiteral("delete from result_Info where student_ID = '1001'");
    const QStringList update = {"editCommand", "txtResult=90", "updateCommand"};
    const QStringList remove = {"deleteCommand"};
    const QStringList afterChange =
        sorted({QStringLiteral("2000期中|1001|张三|101|语文|81"), kResults[1], kResults[2]});
    QTest::newRow("update-of-a-row-changed-meanwhile") << changed << update << afterChange;
    QTest::newRow("update-of-a-row-deleted-meanwhile") << deleted << update << results({1, 2});
    QTest::newRow("delete-of-a-row-changed-meanwhile") << changed << remove << afterChange;
    QTest::newRow("delete-of-a-row-deleted-meanwhile") << deleted << remove << results({1, 2});
  }
  void conflict() {
    QFETCH(QString, otherChange);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, storedAfter);
    auto form = open(3);
    db->execute(otherChange.toStdString());
    Perform(form.get(), steps);

    QCOMPARE(boxes->texts().last(), kConflict);
    QCOMPARE(StoredRows(*db, kAllResults), storedAfter);
    QCOMPARE(shown(form.get()), joined(db->rows("select * from result_Info").front()));
    QCOMPARE(currentStates(form.get()), modeStates(false));

    boxes->clear();
    Perform(form.get(), {"editCommand", "txtResult=99", "updateCommand"});
    QCOMPARE(boxes->texts(), QStringList{kUpdated});
  }

  void refusedUpdateKeepsTheInput() {
    db->refuse("UPDATE", "result_Info", "NEW.student_Name = 'REJECT'", "update refused");
    auto form = open(3);
    Perform(form.get(), {"editCommand", "txtName=REJECT", "updateCommand"});
    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY2(boxes->texts().first().contains(QStringLiteral("update refused")),
             qPrintable(boxes->texts().first()));
    QCOMPARE(shown(form.get()), QStringLiteral("2000期中|1001|REJECT|101|语文|80"));
    QCOMPARE(currentStates(form.get()), modeStates(true));
    QCOMPARE(StoredRows(*db, kAllResults), results({0, 1, 2}));

    boxes->clear();
    Perform(form.get(), {"cancelCommand", "nextCommand"});
    QCOMPARE(shown(form.get()), kResults[1]);
    QVERIFY(boxes->boxes().isEmpty());
  }

  void failedReadsAreReported_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("examCopies");
    QTest::addColumn<bool>("editing");
    QTest::newRow("at-load") << QStringList{} << 0 << false;
    QTest::newRow("in-the-edit-hook") << QStringList{"editCommand"} << 1 << true;
  }
  void failedReadsAreReported() {
    QFETCH(QStringList, steps);
    QFETCH(int, examCopies);
    QFETCH(bool, editing);
    StoreSchool(*db);
    StoreResults(3);
    if (steps.isEmpty()) db->breakConnection();
    frmModifyresult form;
    QVERIFY(ShowActive(&form));
    if (!steps.isEmpty()) db->breakConnection();
    Perform(&form, steps);
    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY2(boxes->texts().first().startsWith(kConnectionFailure),
             qPrintable(boxes->texts().first()));
    QCOMPARE(Items(&form, QStringLiteral("comboExamtype")).size(),
             examCopies * velmora::ExamNumbers().size());
    QCOMPARE(Items(&form, QStringLiteral("comboClassno")), QStringList());
    QCOMPARE(currentStates(&form), modeStates(editing));
  }

 private:
  void StoreResults(int count) {
    QList<QStringList> rows;
    for (const QString& row : kResults.mid(0, count)) rows.append(row.split(QLatin1Char('|')));
    StoreRows(*db, kInsertResult, rows);
  }

  std::unique_ptr<frmModifyresult> open(int count) {
    StoreSchool(*db);
    StoreResults(count);
    auto form = std::make_unique<frmModifyresult>();
    if (!ShowActive(form.get())) qFatal("the browser did not become active");
    return form;
  }
};

QTEST_MAIN(ResultBrowserTest)
#include "frm_modifyresult_test.moc"
