// The add-student form's own pieces: its lists, its arrangement, the number and
// dates it takes and refuses, and what it stores. What every add form does is in
// the add-form contract.

#include "forms/students/frm_addsinfo.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "tests/forms/form_driver.h"
#include "tests/students/student_driver.h"
#include "tests/support/gui.h"

using velmora::frmAddsinfo;
using velmora::MessageBoxRequest;
using namespace velmora::test;

namespace {

// The nine values follow kStudentFields, and the bar at the end leaves an empty ninth value for
// the remarks. Number 100 is the one that " 100  " collides with in keyAndDates.
const QString kStored = QStringLiteral("100|李四|女|2000-01-02|101|139|2006-09-01|东路1号|");
const QString kTaken = QStringLiteral("学号重复，请重新输入！");
const QString kBadBorn = QStringLiteral("出生时间应输入日期格式（yyyy-mm-dd）！");

QStringList items(const QComboBox* combo) {
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i) texts.append(combo->itemText(i));
  return texts;
}

}  // namespace

class AddStudentTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void loadListsTheSexesAndEveryClassInOrder() {
    // The numbers are stored unsorted, with 3 twice and one with a leading blank. The expected
    // list 3, 1, 3, " 2" therefore fails if the form sorts, merges equal numbers or trims.
    StoreRows(*db, "insert into class_Info values (?, ?, ?, ?)",
              {{"3", "初中一年级", "王", "1"},
               {"1", "初中一年级", "王", "1"},
               {"3", "初中二年级", "李", "2"},
               {" 2", "初中三年级", "张", "3"}});
    auto form = open();
    QCOMPARE(form->objectName(), QStringLiteral("frmAddsinfo"));
    QCOMPARE(form->windowTitle(), QStringLiteral("添加学籍信息"));
    auto* sex = Control<QComboBox>(form.get(), QStringLiteral("comboSex"));
    auto* classNo = Control<QComboBox>(form.get(), QStringLiteral("comboClassNo"));
    QCOMPARE(items(sex), (QStringList{"男", "女"}));
    QCOMPARE(items(classNo), (QStringList{"3", "1", "3", " 2"}));
    // Both combos must take free text, because the adds row with 未知, 不详 and 预科 3 types values that
    // their lists do not offer.
    QVERIFY(sex->isEditable() && classNo->isEditable());
    // Nine empty fields joined by "|" give eight bars, so both combos must also start without a
    // preselected entry.
    QCOMPARE(Texts(form.get(), kStudentFields), QStringLiteral("||||||||"));
    QVERIFY(boxes->boxes().isEmpty());
  }

  // A 16-bit count would stop the list at 32,767 classes.
  void listsClassesBeyondASixteenBitCount() {
    // The largest signed 16-bit value is 32,767, so 32,770 classes go three past it. Items count
    // from 0: index 32767 holds class 32768, the first one beyond the limit, and index 32769 holds
    // the last.
    StoreNumberedClasses(*db, 32770);
    auto form = open();
    auto* classNo = Control<QComboBox>(form.get(), QStringLiteral("comboClassNo"));
    QCOMPARE(classNo->count(), 32770);
    QCOMPARE(classNo->itemText(32767), QStringLiteral("32768"));
    QCOMPARE(classNo->itemText(32769), QStringLiteral("32770"));
  }

  void arrangementCaptionsAndBuddies() {
    auto form = open();
    const QStringList captions = {"学号",     "姓名",     "性别",     "出生日期", "班号",
                                  "联系电话", "入校日期", "家庭住址", "备注"};
    // Labels are numbered from 1 and the lists from 0, so i = 0 pairs Label1 with 学号 and txtSID.
    // The captions must stay in the order of kStudentFields, or the buddy check compares the wrong
    // pairs.
    for (qsizetype i = 0; i < captions.size(); ++i) {
      auto* label = Control<QLabel>(form.get(), QStringLiteral("Label%1").arg(i + 1));
      QWidget* field = Control(form.get(), kStudentFields[i]);
      QCOMPARE(label->text(), captions[i]);
      QCOMPARE(label->buddy(), field);
      QVERIFY(label->alignment() & Qt::AlignHCenter);
      QVERIFY(label->geometry().right() < field->x());
      QCOMPARE(FontFault(field, 10.8, true), QString());
    }
    // Pairs from the top: number|name, sex|birth, class|telephone, enrolment|address,
    // then the remarks on the left.
    const auto at = [&](const char* name) {
      // Position is taken relative to the form rather than to the direct parent, so controls in
      // different containers can still be compared.
      QWidget* control = Control(form.get(), QString::fromLatin1(name));
      return control->mapTo(form.get(), QPoint());
    };
    const char* const rows[][2] = {{"txtSID", "txtName"},
                                   {"comboSex", "txtBorndate"},
                                   {"comboClassNo", "txtTel"},
                                   {"txtRudate", "txtAddress"}};
    for (std::size_t row = 0; row < std::size(rows); ++row) {
      QVERIFY2(at(rows[row][1]).x() > at(rows[row][0]).x(), rows[row][1]);
      // The first row has nothing above it, and row is unsigned, so row - 1 would wrap round at 0
      // without this guard.
      if (row > 0) QVERIFY2(at(rows[row][0]).y() > at(rows[row - 1][0]).y(), rows[row][0]);
    }
    QVERIFY(at("txtComment").y() > at("txtRudate").y());
    QCOMPARE(at("txtComment").x(), at("txtSID").x());
    auto* address = Control<QPlainTextEdit>(form.get(), QStringLiteral("txtAddress"));
    auto* comment = Control<QPlainTextEdit>(form.get(), QStringLiteral("txtComment"));
    QVERIFY(comment->height() > address->height());
    QVERIFY(comment->width() > address->width());
    QCOMPARE(address->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(Control(form.get(), QStringLiteral("comboSex"))->width() <
            Control(form.get(), QStringLiteral("txtName"))->width());
    auto* command1 = Control<QPushButton>(form.get(), QStringLiteral("Command1"));
    auto* command2 = Control<QPushButton>(form.get(), QStringLiteral("Command2"));
    QCOMPARE(command1->text(), QStringLiteral("确定添加"));
    QCOMPARE(command2->text(), QStringLiteral("取消添加"));
    QVERIFY(command1->mapTo(form.get(), QPoint()).y() > at("txtComment").y());
    QCOMPARE(command2->y(), command1->y());
    QVERIFY(command2->x() > command1->x());
  }

  // Qt Test calls this function first and then runs keyAndDates once per row. The column names and
  // types must match the QFETCH lines there.
  void keyAndDates_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString valid = QStringLiteral("200|张三|男|2001-9-1|101|138|2007-9-1|西路2号|");
    // Swaps one field of a valid row, so a refusal can only come from that field. Splitting keeps
    // the empty remarks, which leaves indexes 0 to 8 usable: with(3, "2001-9-1x") changes the
    // birth date alone.
    const auto with = [&valid](int field, const QString& text) {
      QStringList values = valid.split(QLatin1Char('|'));
      values[field] = text;
      return values.join(QLatin1Char('|'));
    };
    // Trimmed, this is the 100 already stored, so the duplicate lookup has to ignore the blanks
    // around the typed number.
    QTest::newRow("stored-number-typed-with-blanks") << with(0, " 100  ") << kTaken << "txtSID";
    QTest::newRow("birth-date-with-letters") << with(3, "2001-9-1x") << kBadBorn << "txtBorndate";
  }
  void keyAndDates() {
    QFETCH(QString, input);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    StoreStudents(*db, {kStored});
    auto form = open();
    ReplaceTexts(form.get(), kStudentFields, input);
    Click(form.get(), QStringLiteral("Command1"));
    // Comparing the whole list proves there was exactly one message. A failed QCOMPARE leaves the
    // test function, so first() below is not reached with an empty list.
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(boxes->boxes().first().icon, MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(FocusName(), focus);
    // A refusal leaves every box as typed, even the blanks around 100.
    QCOMPARE(Texts(form.get(), kStudentFields), input);
    QCOMPARE(StudentRows(*db), QStringList{kStored});
    QVERIFY(form->isVisible());
  }

  void adds_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty-remarks") << "200|张三|男|2001-09-01|101|138|2007-09-01|西路2号|"
                                   << "200|张三|男|2001-09-01|101|138|2007-09-01|西路2号|";
    // Neither the sex nor the class is in a list, yet both are stored as typed. The dates are not:
    // 2001.9.1 and 2007年9月1日 are stored as 2001-09-01 and 2007-09-01.
    QTest::newRow("sex-and-class-typed-as-they-stand")
        << "200|未知|不详|2001.9.1|预科 3|138|2007年9月1日|西路2号|"
        << "200|未知|不详|2001-09-01|预科 3|138|2007-09-01|西路2号|";
    // 1e3 passes as a number and is stored as that text, not as 1000. Line breaks inside a value
    // are harmless to the row format, which splits only at "|".
    QTest::newRow("number-with-exponent-and-lines-in-address")
        << "1e3|张三|女|2001-9-1|101|138|2007-9-1|西路\n2号|第一行\n第二行"
        << "1e3|张三|女|2001-09-01|101|138|2007-09-01|西路\n2号|第一行\n第二行";
  }
  void adds() {
    QFETCH(QString, input);
    QFETCH(QString, stored);
    StoreStudents(*db, {kStored});
    // QPointer turns null if the form gets deleted, which lets the checks below tell a hidden form
    // from a destroyed one.
    QPointer<frmAddsinfo> form = new frmAddsinfo;
    QVERIFY(ShowActive(form));
    ReplaceTexts(form, kStudentFields, input);
    Click(form, QStringLiteral("Command1"));

    QCOMPARE(boxes->boxes().size(), 1);
    const RecordedBox& box = boxes->boxes().first();
    QCOMPARE(box.text, QStringLiteral("添加学籍信息成功！"));
    QCOMPARE(box.caption, QStringLiteral("警告"));
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
    // StudentRows returns sorted rows, so the expected ones are sorted the same way instead of
    // relying on insertion order.
    QStringList expected = {kStored, stored};
    expected.sort();
    QCOMPARE(StudentRows(*db), expected);
    // Hidden, not unloaded: the dates stand rewritten in their boxes.
    QApplication::processEvents();
    QVERIFY(!form.isNull());
    QVERIFY(form->isHidden());
    const QStringList typed = input.split(QLatin1Char('|'));
    const QStringList written = stored.split(QLatin1Char('|'));
    // Indexes 3 and 6 are the birth and enrolment dates. For input 2001.9.1 the box must now read
    // 2001-09-01, the same text as in the table.
    QCOMPARE(Texts(form, {QStringLiteral("txtBorndate"), QStringLiteral("txtRudate")}),
             written[3] + '|' + written[6]);
    QCOMPARE(Texts(form, {QStringLiteral("txtSID")}), typed[0]);
    delete form;
  }

  void failedClassListIsReportedAndTheFormStaysUsable() {
    // The connection is broken before the form opens because the class list is read during
    // opening. Breaking it later would leave the list filled and raise no message.
    db->breakConnection();
    auto form = open();
    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY2(boxes->texts().first().startsWith(kConnectionFailure),
             qPrintable(boxes->texts().first()));
    auto* classNo = Control<QComboBox>(form.get(), QStringLiteral("comboClassNo"));
    QCOMPARE(classNo->count(), 0);
    // The sexes are still offered, so filling that list must not depend on the class query
    // succeeding.
    QCOMPARE(items(Control<QComboBox>(form.get(), QStringLiteral("comboSex"))),
             (QStringList{"男", "女"}));
  }

 private:
  // QVERIFY returns without a value and cannot be used in a function that has a result, hence
  // qFatal, which ends the whole run. The caller owns the form, and it is destroyed when the test
  // function ends.
  std::unique_ptr<frmAddsinfo> open() {
    auto form = std::make_unique<frmAddsinfo>();
    if (!ShowActive(form.get())) qFatal("the form did not become active");
    return form;
  }
};

QTEST_MAIN(AddStudentTest)
#include "frm_addsinfo_test.moc"
