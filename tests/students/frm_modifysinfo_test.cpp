// The student browser: dates shown as yyyy-mm-dd, its twelve checks with the
// duplicate lookup before the dates, the replacement it stores, and lists that
// never fill. What every browser does is in the browser contract.

#include "forms/students/frm_modifysinfo.h"

#include <QComboBox>
#include <QtTest>
#include <memory>

#include "tests/forms/form_driver.h"
#include "tests/students/student_driver.h"
#include "tests/support/gui.h"

using velmora::frmModifysinfo;
using velmora::MessageBoxRequest;
using namespace velmora::test;

namespace {

// As stored by some other means: dates in other accepted forms, a date that is no
// date, NULL remarks.
const QStringList kStudents = {
    QStringLiteral("100|李四|女|2000/1/2|101|139|2006年9月1日|东路1号|班长"),
    QStringLiteral("200|王五|男|2001-9-1|102|138|2007-09-01|西路2号|"),
    QStringLiteral("300|赵六|男|不详|102|137|2007.9.1|南路3号|转学"),
};
const QString kTaken = QStringLiteral("学号重复，请重新输入！");
const QString kBadBorn = QStringLiteral("出生时间应输入日期格式（yyyy-mm-dd）！");
const QString kBadRu = QStringLiteral("入校时间应输入日期格式（yyyy-mm-dd）！");

QString shown(const QWidget* form) { return Texts(form, kStudentFields); }

// The index is the position in kStudents, not a student number: 0 stands for student 100. Sorting
// comes after the replacement, because a new number can change the row's place and StudentRows
// returns sorted rows.
QStringList storedWith(int index, const QString& row) {
  QStringList rows = kStudents;
  rows[index] = row;
  rows.sort();
  return rows;
}

}  // namespace

class StudentBrowserTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void showsEachRecordWithItsDatesAsYearMonthDay() {
    auto form = open();
    // The form opens on the first record without a click. The stored 2000/1/2 and 2006年9月1日 appear
    // rewritten, although the table still holds the original forms.
    QCOMPARE(shown(form.get()),
             QStringLiteral("100|李四|女|2000-01-02|101|139|2006-09-01|东路1号|班长"));
    Click(form.get(), QStringLiteral("nextCommand"));
    QCOMPARE(shown(form.get()),
             QStringLiteral("200|王五|男|2001-09-01|102|138|2007-09-01|西路2号|"));
    Click(form.get(), QStringLiteral("nextCommand"));
    // The birth date 不详 cannot be read as a date and is shown unchanged, while 2007.9.1 in the
    // same record is rewritten.
    QCOMPARE(shown(form.get()), QStringLiteral("300|赵六|男|不详|102|137|2007-09-01|南路3号|转学"));
    // Fields are disabled while browsing. The update tests use the state of txtSID to tell whether
    // the form is still editing.
    for (const QString& name : kStudentFields)
      QVERIFY2(!Control(form.get(), name)->isEnabled(), qPrintable(name));
    QVERIFY(boxes->boxes().isEmpty());
  }

  void nullValuesShowEmpty() {
    // Columns not named in the insert are left NULL. Two values and seven empty fields make up the
    // expected text.
    db->execute("insert into student_Info (student_ID, student_Name) values ('400', '钱七')");
    auto form = open(false);
    QCOMPARE(shown(form.get()), QStringLiteral("400|钱七|||||||"));
  }

  void combosNeverGetAList() {
    auto form = open();
    // Editing is pressed twice so that a list filled by either press would show in the counts. The
    // current values must still appear, though no list contains them.
    Perform(form.get(), {QStringLiteral("editCommand"), QStringLiteral("editCommand")});
    QCOMPARE(Control<QComboBox>(form.get(), QStringLiteral("comboSex"))->count(), 0);
    QCOMPARE(Control<QComboBox>(form.get(), QStringLiteral("comboClassNo"))->count(), 0);
    QCOMPARE(Texts(form.get(), {QStringLiteral("comboSex"), QStringLiteral("comboClassNo")}),
             QStringLiteral("女|101"));
  }

  void updateRefused_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The texts on show afterwards; empty when they are the input.
    QTest::addColumn<QString>("after");
    // These are student 100's own values with normalised dates and no remarks, so each row built
    // by with() has a single reason to be refused.
    const QString valid = QStringLiteral("100|李四|女|2000-01-02|101|139|2006-09-01|东路1号|");
    const auto with = [&valid](int field, const QString& text) {
      QStringList values = valid.split(QLatin1Char('|'));
      values[field] = text;
      return values.join(QLatin1Char('|'));
    };
    QTest::newRow("blank-number") << with(0, "  ") << "请输入学号！"
                                  << "txtSID"
                                  << "";
    // The number has letters and both dates are unreadable, yet the blank name is reported. All
    // the blank checks therefore come before the checks of form.
    QTest::newRow("blank-name-before-letters-in-number")
        << QStringLiteral("1a||女|x|101|139|y|东路1号|") << "请输入姓名！"
        << "txtName"
        << "";
    QTest::newRow("blank-sex") << with(2, "") << "请选择性别！"
                               << "comboSex"
                               << "";
    QTest::newRow("blank-birth-date") << with(3, " ") << "请输入出生日期！"
                                      << "txtBorndate"
                                      << "";
    QTest::newRow("blank-class") << with(4, "") << "请选择班号！"
                                 << "comboClassNo"
                                 << "";
    QTest::newRow("blank-telephone") << with(5, " ") << "请输入联系电话！"
                                     << "txtTel"
                                     << "";
    QTest::newRow("blank-enrolment-date") << with(6, "") << "请输入入校日期！"
                                          << "txtRudate"
                                          << "";
    QTest::newRow("blank-address") << with(7, "   ") << "请输入家庭住址！"
                                   << "txtAddress"
                                   << "";
    QTest::newRow("letters-in-number") << with(0, "1a") << "学号请输入数字！"
                                       << "txtSID"
                                       << "";
    // Number 200 belongs to another record. Keeping one's own 100 is no duplicate, as the date
    // rows below show by getting past this check.
    QTest::newRow("number-of-another-student") << with(0, "200") << kTaken << "txtSID"
                                               << "";
    // "  300 " matches student 300 once trimmed. February 30 is wrong as well, but the duplicate
    // is reported first.
    QTest::newRow("number-of-another-student-before-a-bad-date")
        << QStringLiteral("  300 |李四|女|2000-02-30|101|139|2006-09-01|东路1号|") << kTaken
        << "txtSID"
        << "";
    // The text has the right shape but names no calendar day: February 2000 had 29 days.
    QTest::newRow("impossible-birth-date") << with(3, "2000-02-30") << kBadBorn << "txtBorndate"
                                           << "";
    // The birth date 2000.1.2 passes and is rewritten in its box before the enrolment date is
    // examined. September 31 then fails and stays as typed, so the fields afterwards differ from
    // the input in one place.
    QTest::newRow("bad-enrolment-date-after-the-birth-date-is-rewritten")
        << QStringLiteral("100|李四|女|2000.1.2|101|139|2006-9-31|东路1号|") << kBadRu
        << "txtRudate" << QStringLiteral("100|李四|女|2000-01-02|101|139|2006-9-31|东路1号|");
  }
  void updateRefused() {
    QFETCH(QString, input);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, after);
    auto form = open();
    Click(form.get(), QStringLiteral("editCommand"));
    ReplaceTexts(form.get(), kStudentFields, input);
    Click(form.get(), QStringLiteral("updateCommand"));
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(FocusName(), focus);
    QCOMPARE(shown(form.get()), after.isEmpty() ? input : after);
    // Still enabled, so a refusal keeps the form in editing and the user can correct the entry.
    QVERIFY(Control(form.get(), QStringLiteral("txtSID"))->isEnabled());
    // The table must keep even the unnormalised dates, such as 2000/1/2; showing a record or
    // having an update refused writes nothing back.
    QStringList stored = kStudents;
    stored.sort();
    QCOMPARE(StudentRows(*db), stored);
  }

  void updateReplaces_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    // The input equals what the form shows, yet the stored row changes: 2000/1/2 is replaced by
    // 2000-01-02.
    QTest::newRow("number-kept-dates-written-as-shown")
        << "100|李四|女|2000-01-02|101|139|2006-09-01|东路1号|班长"
        << "100|李四|女|2000-01-02|101|139|2006-09-01|东路1号|班长";
    // Blanks are removed at the ends only: " 李 四 " becomes "李 四" with the inner blank kept. " 100
    // " still counts as the record's own number and not as a duplicate.
    QTest::newRow("number-kept-typed-with-blanks-values-trimmed")
        << " 100 | 李 四 | 女 | 2000/1/2 | 105 | 139 | 2006.9.1 | 东路 1号 | 班长 "
        << "100|李 四|女|2000-01-02|105|139|2006-09-01|东路 1号|班长";
    // No student has number 150, so the record's key may change. The sex 未知 and the class 预科 are
    // accepted without being looked up anywhere.
    QTest::newRow("free-number-sex-and-class-as-typed")
        << "150|李四|未知|2000年1月2日|预科|139|2006-9-1|东路1号|"
        << "150|李四|未知|2000-01-02|预科|139|2006-09-01|东路1号|";
  }
  void updateReplaces() {
    QFETCH(QString, input);
    QFETCH(QString, stored);
    auto form = open();
    Click(form.get(), QStringLiteral("editCommand"));
    ReplaceTexts(form.get(), kStudentFields, input);
    Click(form.get(), QStringLiteral("updateCommand"));
    QCOMPARE(boxes->boxes().size(), 1);
    const RecordedBox& box = boxes->boxes().first();
    QCOMPARE(box.text, QStringLiteral("修改学籍信息成功！"));
    QCOMPARE(box.caption, QStringLiteral("修改学籍信息"));
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
    // Only the first record may change. Student 200 must still hold 2001-9-1, so an update that
    // normalised other rows too would fail here.
    QCOMPARE(StudentRows(*db), storedWith(0, stored));
    QCOMPARE(shown(form.get()), stored);
    // Disabled again, so a successful update ends editing.
    QVERIFY(!Control(form.get(), QStringLiteral("txtSID"))->isEnabled());
  }

  void remarksStoredAsNullStayNullWhenLeftEmpty() {
    db->execute(
        "insert into student_Info values ('400', '钱七', '女', '2001-09-01', '101', '136', "
        "'2007-09-01', '北路4号', NULL)");
    auto form = open(false);
    // Only the telephone is changed, from 136 to 135, so the untouched remarks show what the
    // update does with a NULL it displayed as empty.
    Perform(form.get(), {QStringLiteral("editCommand"), QStringLiteral("txtTel=135"),
                         QStringLiteral("updateCommand")});
    QCOMPARE(boxes->texts(), QStringList{"修改学籍信息成功！"});
    // StudentRows writes NULL as <null>. Had the update stored an empty string, the row would end
    // in a bare "|".
    QCOMPARE(StudentRows(*db),
             QStringList{"400|钱七|女|2001-09-01|101|135|2007-09-01|北路4号|<null>"});
  }

  void pagedEditedAndDeleted() {
    auto form = open();
    // The last record is 300, whose birth date is stored as 不详; editing replaces it with a real
    // date. It sits at index 2 of kStudents.
    Perform(form.get(),
            {QStringLiteral("lastCommand"), QStringLiteral("editCommand"),
             QStringLiteral("txtBorndate=2001年2月3日"), QStringLiteral("updateCommand")});
    QCOMPARE(boxes->texts(), QStringList{"修改学籍信息成功！"});
    QCOMPARE(
        StudentRows(*db),
        storedWith(2, QStringLiteral("300|赵六|男|2001-02-03|102|137|2007-09-01|南路3号|转学")));
    // The success message is cleared so that the next comparison covers the deletion alone.
    boxes->clear();
    Perform(form.get(), {QStringLiteral("firstCommand"), QStringLiteral("deleteCommand")});
    QCOMPARE(boxes->texts(), QStringList{"是否删除当前记录？"});
    // After 100 is deleted the form moves on to the following record, 200, rather than keeping the
    // deleted values on show.
    QCOMPARE(Texts(form.get(), {QStringLiteral("txtSID")}), QStringLiteral("200"));
    QCOMPARE(StudentRows(*db).size(), 2);
  }

 private:
  // The students must be in the table before the form is made, since it shows the first record on
  // opening. With false the test has already inserted its own row and wants no others.
  std::unique_ptr<frmModifysinfo> open(bool stored = true) {
    if (stored) StoreStudents(*db, kStudents);
    auto form = std::make_unique<frmModifysinfo>();
    if (!ShowActive(form.get())) qFatal("the form did not become active");
    return form;
  }
};

QTEST_MAIN(StudentBrowserTest)
#include "frm_modifysinfo_test.moc"
