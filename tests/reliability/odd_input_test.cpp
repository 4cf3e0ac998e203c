// Odd text into a representative field of every add form, every browser's update
// and the query forms' criteria, through the real widgets: long texts, quotes,
// characters outside the BMP, pasted line breaks, tabs and control characters.
// Each value is stored byte for byte as the field's rule says (trimmed of blanks
// where it trims), or refused with a message; a query finds exactly the row that
// holds it; a line edit's length limit is stated and shown, never a silent cut.

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "data/password_hash.h"
#include "forms/common/control_text.h"
#include "forms/common/controls.h"
#include "forms/common/result_grid.h"
#include "forms/common/session.h"
#include "forms/common/text.h"
#include "tests/forms/form_driver.h"
#include "tests/reliability/form_steps.h"
#include "tests/reliability/school_state.h"

using namespace velmora;
using namespace velmora::test;

namespace {

enum class Outcome {
  Stored,   // the value, as its rule says, is in the row the statement reads
  Hashed,   // a password: the stored hash verifies the value, trimmed
  Refused,  // a message, and nothing changed
  Found,    // the query grid shows exactly the one row holding the value
};

struct Target {
  const char* name;
  QString form;
  QStringList setup;
  QStringList fields;  // the value goes into each
  QStringList action;
  Outcome outcome;
  bool trimmed = true;
  // Reads the written value back; its parameters are the texts of `keys`, trimmed,
  // as they stood before the action. For Found: stores the value before the form opens.
  std::string statement = {};
  QStringList keys = {};
};

const QString kLimitMessage = QStringLiteral("输入的内容超过%1个字符，超出的部分未被接受。");
const QString kNulMessage = QStringLiteral("输入的内容含有空字符（NUL），已被去掉。");

QList<Target> targets() {
  const QStringList update = {"updateCommand"};
  return {
      {"add class: director",
       "addclassinfo",
       {"txtClassno=104", "comboGrade>高中二年级", "txtClassroom=404"},
       {"txtDirector"},
       {"Command1"},
       Outcome::Stored,
       true,
       "select director from class_Info where class_No = ?",
       {"txtClassno"}},
      {"add class: grade typed",
       "addclassinfo",
       {"txtClassno=104", "txtDirector=赵老师", "txtClassroom=404"},
       {"comboGrade"},
       {"Command1"},
       Outcome::Stored,
       true,
       "select Grade from class_Info where class_No = ?",
       {"txtClassno"}},
      {"class browser: director",
       "modifyclassinfo",
       {"editCommand"},
       {"txtDirector"},
       update,
       Outcome::Stored,
       true,
       "select director from class_Info where class_No = ?",
       {"txtClassno"}},
      {"add course: name",
       "addcourseinfo",
       {"txtCourseno=3", "comboCoursetype>必修", "txtCoursedes=实验"},
       {"txtCoursename"},
       {"Command1"},
       Outcome::Stored,
       true,
       "select course_Name from course_Info where course_No = ?",
       {"txtCourseno"}},
      {"add course: description",
       "addcourseinfo",
       {"txtCourseno=3", "txtCoursename=化学", "comboCoursetype>必修"},
       {"txtCoursedes"},
       {"Command1"},
       Outcome::Stored,
       true,
       "select course_Des from course_Info where course_No = ?",
       {"txtCourseno"}},
      {"course browser: name",
       "modifycourseinfo",
       {"editCommand"},
       {"txtCoursename"},
       update,
       Outcome::Stored,
       true,
       "select course_Name from course_Info where course_No = ?",
       {"txtCourseno"}},
      {"add student: name",
       "addsinfo",
       {"txtSID=1004", "comboSex>男", "txtBorndate=2002-03-04", "comboClassNo>103", "txtTel=137",
        "txtRudate=2008-09-01", "txtAddress=南路3号"},
       {"txtName"},
       {"Command1"},
       Outcome::Stored,
       true,
       "select student_Name from student_Info where student_ID = ?",
       {"txtSID"}},
      {"student browser: address",
       "modifysinfo",
       {"editCommand"},
       {"txtAddress"},
       update,
       Outcome::Stored,
       true,
       "select address from student_Info where student_ID = ?",
       {"txtSID"}},
      {"add result: exam",
       "addresult",
       {"comboClassno>101", "comboSID>1002", "comboCourse>数学", "txtResult=88"},
       {"comboExamtype"},
       {"cmdOk"},
       Outcome::Stored,
       false,
       "select exam_No from result_Info where student_ID = ? and course_Name = ?",
       {"comboSID", "comboCourse"}},
      {"add result: score",
       "addresult",
       {"comboExamtype>2000期末", "comboClassno>101", "comboSID>1002", "comboCourse>数学"},
       {"txtResult"},
       {"cmdOk"},
       Outcome::Refused},
      {"result browser: exam",
       "modifyresult",
       {"editCommand"},
       {"comboExamtype"},
       update,
       Outcome::Stored,
       false,
       "select exam_No from result_Info where student_ID = ? and course_Name = ?",
       {"comboSID", "comboCourse"}},
      {"add user: name",
       "adduser",
       {"Text1_1=new pw", "Text1_2=new pw"},
       {"Text1_0"},
       {"cmdOK"},
       Outcome::Stored,
       true,
       "select user_ID from user_Info where user_ID <> 'admin'"},
      {"add user: password",
       "adduser",
       {"Text1_0=lee"},
       {"Text1_1", "Text1_2"},
       {"cmdOK"},
       Outcome::Hashed,
       true,
       "select user_PWD from user_Info where user_ID = 'lee'"},
      {"change password",
       "modifyuserinfo",
       {},
       {"Text1_1", "Text1_2"},
       {"cmdOK"},
       Outcome::Hashed,
       true,
       "select user_PWD from user_Info where user_ID = 'admin'"},
      {"student query: name",
       "inquiresinfo",
       {"Check1_1+"},
       {"txtName"},
       {"cmdInquire"},
       Outcome::Found,
       false,
       "update student_Info set student_Name = ? where student_ID = ?"},
      {"result query: name",
       "inquireresult",
       {"Check1_1+"},
       {"txtName"},
       {"cmdInquire"},
       Outcome::Found,
       false,
       "update result_Info set student_Name = ? where student_ID = ?"},
  };
}

// The one line edit a field types into, if any: a multi-line box has no limit.
QLineEdit* lineEditOf(QWidget* field) {
  if (auto* combo = qobject_cast<QComboBox*>(field)) return combo->lineEdit();
  return qobject_cast<QLineEdit*>(field);
}

QString showCodes(const QString& text) {
  if (text.size() > 40) return QStringLiteral("%1 characters").arg(text.size());
  QStringList codes;
  for (char32_t c : text.toUcs4()) codes.append(QString::number(c, 16));
  return codes.join(QLatin1Char(' '));
}

}  // namespace

class OddInputTest : public SchoolStateTestCase {
  Q_OBJECT

  enum { Tried, Stored, Found, Refused, LimitShown };

 public:
  OddInputTest()
      : SchoolStateTestCase("odd input",
                            {"values into fields", "stored exactly", "hashed or found exactly",
                             "refused with a message", "cut at the stated limit with a message"}) {}

 private slots:

  void everyFieldTakesOddInput_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("pasted");  // else typed as key events

    QString long2000;
    while (long2000.size() < 2000) long2000 += QStringLiteral("王老师ab");
    long2000.truncate(2000);
    QString overLimit;
    while (overLimit.size() <= kFieldMaxLength) overLimit += QStringLiteral("长文本x𠀀");

    QTest::newRow("2000 characters") << long2000 << true;
    QTest::newRow("quotes and semicolons")
        << QStringLiteral("王'老\"师'; drop table class_Info; --") << false;
    QTest::newRow("outside the BMP") << QStringLiteral("😀𠀀𪚥老师") << false;
    QTest::newRow("pasted line breaks") << QStringLiteral("第一行\n第二行\r\n第三行") << true;
    QTest::newRow("blanks and tabs") << QStringLiteral("  \t王 老师\t  ") << true;
    QTest::newRow("control characters") << QStringLiteral("王\u0001老\u007F师") << true;
    QTest::newRow("beyond the line limit") << overLimit << true;
    QTest::newRow("NUL characters") << QStringLiteral("2000期中") + QChar::Null + "x" << true;
  }

  void everyFieldTakesOddInput() {
    QFETCH(QString, value);
    QFETCH(bool, pasted);
    CurrentUserName() = QStringLiteral("admin");
    StoreSchoolState(*db);
    for (const Target& target : targets()) {
      const QString where = QString::fromLatin1(target.name);
      RestoreSchoolState(*db);
      boxes->clear();
      if (target.outcome == Outcome::Found) {
        // The row sought, a row holding the value trimmed, one holding it and more.
        db->execute(target.statement, {value.toStdString(), "1001"});
        db->execute(target.statement, {(TrimBlanks(value) + "。").toStdString(), "1002"});
        db->execute(target.statement, {(value + QStringLiteral("x")).toStdString(), "1003"});
      }
      const QStringList before = SchoolState(*db);
      Held form(MakeForm(target.form));
      QVERIFY2(boxes->boxes().isEmpty(), qPrintable(where + ": " + boxes->texts().join('/')));
      Attempt(form.get(), target.setup);
      QString held = value;
      for (const QString& name : target.fields) {
        QWidget* field = Control(form.get(), name);
        boxes->clear();
        pasted ? PasteText(field, value) : ReplaceText(field, value);
        QLineEdit* line = lineEditOf(field);
        if (line && value.size() > kFieldMaxLength) {
          // Cut at the limit, never inside a character, and the user told.
          held = value.left(kFieldMaxLength);
          if (held.back().isHighSurrogate()) held.chop(1);
          QCOMPARE(boxes->texts(), QStringList{kLimitMessage.arg(kFieldMaxLength)});
          ++count(LimitShown);
        } else if (value.contains(QChar::Null)) {
          // Taken out, and the user told: stored, it would be cut or hide a tail.
          held = QString(value).remove(QChar::Null);
          QCOMPARE(boxes->texts(), QStringList{kNulMessage});
          ++count(Refused);
        } else {
          QVERIFY2(boxes->boxes().isEmpty(), qPrintable(where + ": " + boxes->texts().join('/')));
        }
        // A multi-line box keeps a pasted line break as a line break, of its own kind.
        if (!line) held.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QVERIFY2(ControlText(field) == held,
                 qPrintable(where + ": the field holds " + showCodes(ControlText(field))));
        ++count(Tried);
      }
      std::vector<std::string> keys;
      for (const QString& key : target.keys)
        keys.push_back(TrimBlanks(ControlText(Control(form.get(), key))).toStdString());
      boxes->clear();
      Attempt(form.get(), target.action);
      const QStringList shown = boxes->texts();
      const QString told = where + ": " + shown.join('/');

      if (target.outcome == Outcome::Refused) {
        QVERIFY2(shown.size() == 1 && !shown[0].contains(QStringLiteral("成功")), qPrintable(told));
        QCOMPARE(SchoolState(*db), before);
        ++count(Refused);
        continue;
      }
      if (target.outcome == Outcome::Found) {
        QVERIFY2(shown.isEmpty(), qPrintable(told));
        auto* grid = Control<ResultGrid>(form.get(), QStringLiteral("myflexgrid"));
        // The student numbers of the rows shown; the grid's own header rows hold none.
        QStringList students;
        for (int row = 0; row < grid->Rows(); ++row)
          for (int column = 0; column < 3; ++column)
            if (grid->TextMatrix(row, column).startsWith(QStringLiteral("100")))
              students.append(grid->TextMatrix(row, column));
        // A criterion cut at the limit (the user was told) is compared as it stands.
        const QStringList expected =
            held == value ? QStringList{QStringLiteral("1001")} : QStringList{};
        QVERIFY2(students == expected, qPrintable(where + ": found " + students.join(" / ")));
        ++count(Found);
        continue;
      }
      for (const QString& text : shown)
        QVERIFY2(text.contains(QStringLiteral("成功")), qPrintable(told));
      const std::vector<Row> rows = db->rows(target.statement, keys);
      QVERIFY2(rows.size() == 1 && rows[0][0], qPrintable(where + ": no single row written"));
      const std::string stored = *rows[0][0];
      const QString expected = target.trimmed ? TrimBlanks(held) : held;
      if (target.outcome == Outcome::Hashed) {
        QVERIFY2(data::IsPasswordHash(stored), qPrintable(where + ": stored in the clear"));
        QVERIFY2(data::VerifyPassword(stored, expected.toStdString()),
                 qPrintable(where + ": the hash does not verify the password"));
        ++count(Found);
      } else {
        QVERIFY2(stored == expected.toStdString(),
                 qPrintable(where + ": stored " + showCodes(QString::fromStdString(stored)) +
                            ", expected " + showCodes(expected)));
        ++count(Stored);
      }
    }
  }
};

QTEST_MAIN(OddInputTest)
#include "odd_input_test.moc"
