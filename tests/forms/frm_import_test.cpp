// 导入数据 driven through its widgets: matching, remapping, preview, every refusal by
// line, cancel, all or nothing, on workbooks made with the export's writer and CSV.

#include "forms/import/frm_import.h"

#include <xlsxwriter.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "forms/common/file_dialog.h"
#include "tests/forms/form_driver.h"
#include "tests/support/gui.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Cells = std::vector<std::vector<std::string>>;

// A workbook of text cells, except those `numbers` and `dates` name (row, column).
void writeWorkbook(const fs::path& path, const Cells& cells,
                   const std::vector<std::pair<int, int>>& numbers = {},
                   const std::vector<std::pair<int, int>>& dates = {}) {
  // libxlsxwriter builds the file when the book is closed, so nothing can be read from the path
  // until the last statement has run.
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "名单");
  // The second sheet stays empty. It is there so that the workbook has a choice of sheets, which
  // the form must then offer.
  workbook_add_worksheet(book, "说明");
  lxw_format* date = workbook_add_format(book);
  // A date in a workbook is a number whose cell format marks it as a date, so without this format
  // the cell would read as a plain number. The pattern also differs from the 2010-03-04 style
  // expected in the preview, so the displayed form cannot simply be copied through.
  format_set_num_format(date, "yyyy/m/d");
  // Positions count from zero and include the title row, so {1, 3} is the fourth column of the
  // first data row.
  const auto in = [](const auto& list, int r, int c) {
    return std::find(list.begin(), list.end(), std::pair{r, c}) != list.end();
  };
  for (int r = 0; r < static_cast<int>(cells.size()); ++r)
    for (int c = 0; c < static_cast<int>(cells[r].size()); ++c) {
      const std::string& value = cells[r][c];
      // An empty text leaves the cell out of the sheet altogether, so a row may end before the
      // last title, as the second student's does with its blank 备注.
      if (value.empty()) continue;
      const auto row = static_cast<lxw_row_t>(r);
      const auto column = static_cast<lxw_col_t>(c);
      if (in(numbers, r, c)) {
        // The number goes in as a double, which holds a 13-digit value such as 2025020000433
        // exactly. std::stod throws on text that does not start with a number.
        worksheet_write_number(sheet, row, column, std::stod(value), nullptr);
      } else if (in(dates, r, c)) {
        // The fixed offsets need a zero-padded yyyy-mm-dd text: "2010-03-04" gives 2010 from
        // position 0, 3 from position 5 and 4 from position 8.
        lxw_datetime when = {std::stoi(value.substr(0, 4)),
                             std::stoi(value.substr(5, 2)),
                             std::stoi(value.substr(8, 2)),
                             0,
                             0,
                             0};
        worksheet_write_datetime(sheet, row, column, &when, date);
      } else {
        worksheet_write_string(sheet, row, column, value.c_str(), nullptr);
      }
    }
  // Closing writes the file and frees the book with its sheets and formats. A failed QCOMPARE
  // returns from this helper only, so the calling test carries on and fails again at its next
  // step.
  QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

// A cell without an item counts as an empty text, so the list has one entry per row and its
// indexes stay those of the grid.
QStringList column(QTableWidget* grid, int col) {
  QStringList texts;
  for (int row = 0; row < grid->rowCount(); ++row)
    texts << (grid->item(row, col) ? grid->item(row, col)->text() : QString());
  return texts;
}

// Row n of the mapping grid stands for column n of the file, counted from zero, and its second
// cell holds the combo box with the target column.
QComboBox* mappingOf(frmImport& form, int row) {
  return qobject_cast<QComboBox*>(
      form.findChild<QTableWidget*>(QStringLiteral("gridMapping"))->cellWidget(row, 1));
}

// setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
// signal is sent by hand. An unknown caption gives index -1.
void chooseTable(frmImport& form, const QString& caption) {
  auto* combo = form.findChild<QComboBox*>(QStringLiteral("comboTable"));
  combo->setCurrentIndex(combo->findText(caption));
  emit combo->activated(combo->currentIndex());
}

// The click is delivered synchronously, so whatever the button's slot does has finished on return.
// A disabled button ignores the click, which shows only in the checks that follow.
void press(frmImport& form, const char* button) {
  QTest::mouseClick(form.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
}

QString result(frmImport& form) {
  return form.findChild<QLabel*>(QStringLiteral("lblResult"))->text();
}

// Just the title row, in the order of the student table's columns. A test copies it and appends
// its data rows, so data row n lands in sheet row n with the titles at 0.
const Cells kStudentTitles = {
    {"学号", "姓名", "性别", "出生日期", "班号", "联系电话", "入校日期", "家庭住址", "备注"}};

}  // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name ending in
// _data. The fixture supplies db and boxes, the message boxes raised. Several tests compare whole
// tables, so rows left by another test would break them.
class ImportFormTest : public test::FormTestCase {
  Q_OBJECT

 private slots:
  // Titles and column names matched, one column remapped to 不导入, the preview as it
  // will be stored, then every row stored and said.
  void workbookMatchedRemappedPreviewedAndImported() {
    db->execute("insert into class_Info values ('101', '初中一年级', '王', 'A')");
    const fs::path file = db->folder() / "新生.xlsx";
    Cells cells = kStudentTitles;
    cells[0][5] = "TELE_NUMBER";  // a column name in another case
    // The blanks around the name are deliberate: the preview and the stored row must both have 张三
    // without them.
    cells.push_back({"2025020000433", " 张三 ", "男", "2010-03-04", "101", "139", "2025-09-01",
                     "北京", "留级"});
    cells.push_back(
        {"2025020000434", "李四", "女", "2010-05-06", "101", "138", "2025-09-01", "上海", ""});
    // In both data rows the student number is written as a number and the two dates as real dates.
    // The class and telephone numbers stay text, so both ways of holding digits are read.
    writeWorkbook(file, cells, {{1, 0}, {2, 0}}, {{1, 3}, {1, 6}, {2, 3}, {2, 6}});
    frmImport form;
    // The handler answers in place of a file dialog, which would wait for a user. It captures the
    // local path by reference, so it has to be removed before this test returns.
    SetOpenFileHandler(
        [&](const OpenFileRequest&) { return QString::fromStdString(file.string()); });
    press(form, "cmdChoose");
    SetOpenFileHandler({});

    QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("txtFile"))->text(),
             QString::fromStdString(file.string()));
    // isHidden is asked because the form itself is not shown: isVisible would be false for every
    // child, whatever the form had decided about it.
    QVERIFY(!form.findChild<QComboBox*>(QStringLiteral("comboSheet"))->isHidden());
    QCOMPARE(mappingOf(form, 0)->currentText(), QStringLiteral("学号（student_ID）"));
    QCOMPARE(mappingOf(form, 5)->currentText(), QStringLiteral("联系电话（tele_Number）"));
    QCOMPARE(mappingOf(form, 8)->currentText(), QStringLiteral("备注（comment）"));
    // Selecting by code does not emit activated, so without the next line the form would not hear
    // of the change.
    mappingOf(form, 8)->setCurrentIndex(0);  // 不导入
    emit mappingOf(form, 8)->activated(0);
    auto* preview = form.findChild<QTableWidget*>(QStringLiteral("gridPreview"));
    QCOMPARE(preview->rowCount(), 2);
    // These cells were stored as numbers and must come back as all 13 digits, without an exponent
    // or decimals.
    QCOMPARE(column(preview, 0), (QStringList{"2025020000433", "2025020000434"}));
    QCOMPARE(column(preview, 1), (QStringList{"张三", "李四"}));
    QCOMPARE(column(preview, 3), (QStringList{"2010-03-04", "2010-05-06"}));
    // A column set to 不导入 keeps its place in the preview but loses its values: the first row had
    // 留级 here, the second was blank from the start.
    QCOMPARE(column(preview, 8), (QStringList{"", ""}));
    // Every title and value shown whole: no 13-digit number cut short.
    const QFontMetrics metrics(preview->font());
    for (int c = 0; c < preview->columnCount(); ++c) {
      const QString title = preview->horizontalHeaderItem(c)->text();
      int widest = metrics.horizontalAdvance(title);
      for (const QString& value : column(preview, c))
        widest = std::max(widest, metrics.horizontalAdvance(value));
      // The width must exceed the widest text, not just equal it, because a cell also needs some
      // room around its text.
      QVERIFY2(preview->columnWidth(c) > widest, qPrintable(title));
    }

    press(form, "cmdCheck");
    QCOMPARE(result(form), QStringLiteral("检查完毕：2 行都可以导入。"));
    // Checking alone must not write: the table is still empty after a check that found both rows
    // fit to import.
    QVERIFY(db->rows("select * from student_Info").empty());
    press(form, "cmdImport");
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("已导入 2 行。")});
    QCOMPARE(db->rows("select * from student_Info order by student_ID"),
             (std::vector<test::Row>{{"2025020000433", "张三", "男", "2010-03-04", "101", "139",
                                      "2025-09-01", "北京", ""},
                                     {"2025020000434", "李四", "女", "2010-05-06", "101", "138",
                                      "2025-09-01", "上海", ""}}));
  }

  // The workbook a spreadsheet program saved: its titles matched, every row stored.
  void workbookSavedByASpreadsheetProgramIsImported() {
    frmImport form;
    // loadFile takes the path directly, without the file dialog. No table is chosen afterwards
    // either, so the form has to arrive at the students by itself.
    form.loadFile(QStringLiteral(VELMORA_IMPORT_FIXTURES "/students-saved-by-calc.xlsx"));
    QVERIFY(form.findChild<QComboBox*>(QStringLiteral("comboSheet"))->isHidden());  // one sheet
    press(form, "cmdImport");
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("已导入 3 行。")});
    // The last telephone number has a leading zero and a hyphen, both of which would be lost if
    // the value were taken as a number.
    QCOMPARE(db->rows("select student_ID, born_Date, class_No, tele_Number from student_Info "
                      "order by student_ID"),
             (std::vector<test::Row>{{"2025020000433", "2010-03-04", "101", "13900000000"},
                                     {"2025020000434", "2010-05-06", "101", "13800000000"},
                                     {"2025020000435", "2009-12-31", "102", "010-62750000"}}));
  }

  // Every kind of refusal, each by its line, from a CSV file of results: nothing stored.
  void everyRefusalListedByLineAndNothingStored() {
    db->execute(
        "insert into student_Info values ('1001', '张三', '男', '2010-01-01', '101', '', "
        "'2022-09-01', '', '')");
    db->execute("insert into result_Info values ('2000期中', '1001', '张三', '101', '语文', '90')");
    const fs::path file = db->folder() / "成绩.csv";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the form opens it. Binary mode keeps each \r\n as written on every platform.
    std::ofstream(file, std::ios::binary)
        << "考试编号,学号,姓名,班号,课程,成绩\r\n"
           "2000期末,1001,张三,101,语文,88\r\n"    // 2: stored
           ",1001,张三,101,语文,88\r\n"            // 3: no exam
           "2000期末,1001,张三,101,数学,八十\r\n"  // 4: not a number
           "2000期中,1001,张三,101,语文,70\r\n"    // 5: stored already
           "2000期末,1001,张三,101,语文,60\r\n"    // 6: twice in the file
           "2000期末,1999,无名,101,语文,60\r\n"    // 7: unknown student
           "2000期末,1001,张三,101\r\n"            // 8: too few fields
           "2000期末,1001,张三,101,英语,\r\n";     // 9: no score
    frmImport form;
    form.loadFile(QString::fromStdString(file.string()));
    chooseTable(form, QStringLiteral("成绩"));
    press(form, "cmdImport");
    auto* refused = form.findChild<QTableWidget*>(QStringLiteral("gridRefused"));
    QCOMPARE(column(refused, 0), (QStringList{"第 3 行", "第 4 行", "第 5 行", "第 6 行", "第 7 行",
                                              "第 8 行", "第 9 行"}));
    const QStringList messages = column(refused, 1);
    QCOMPARE(messages.at(0), QStringLiteral("请输入考试编号!"));
    QCOMPARE(messages.at(1), QStringLiteral("分数请输入数字!"));
    QCOMPARE(messages.at(2), QStringLiteral("有相同纪录，请重新输入信息!"));
    QCOMPARE(messages.at(3), QStringLiteral("有相同纪录，请重新输入信息!"));
    QVERIFY2(messages.at(4).startsWith(QStringLiteral("学号不存在")), qPrintable(messages.at(4)));
    QCOMPARE(messages.at(5), QStringLiteral("有 4 个字段，列名有 6 个"));
    QCOMPARE(messages.at(6), QStringLiteral("请输入分数!"));
    QCOMPARE(result(form), QStringLiteral("有 7 处被拒绝，没有写入任何数据。"));
    QCOMPARE(db->rows("select * from result_Info").size(), std::size_t{1});
    QVERIFY(boxes->texts().isEmpty());
  }

  // A row the database refuses halfway through: nothing of the file is stored.
  void rowRefusedByTheDatabaseLeavesNothing() {
    const fs::path file = db->folder() / "班级.csv";
    std::ofstream(file) << "班号,年级,班主任,教室\n101,初中一年级,王,A\n102,初中一年级,李,B\n"
                           "103,初中一年级,赵,C\n";
    // Only the third row meets the refusal, so 101 and 102 have already been accepted when it
    // comes. An empty table at the end therefore means that they were taken back.
    db->refuse("INSERT", "class_Info", "NEW.class_No = '103'", "no room");
    frmImport form;
    form.loadFile(QString::fromStdString(file.string()));
    chooseTable(form, QStringLiteral("班级"));
    press(form, "cmdImport");
    const QStringList messages =
        column(form.findChild<QTableWidget*>(QStringLiteral("gridRefused")), 1);
    QVERIFY2(!messages.isEmpty() && messages.join(' ').contains(QStringLiteral("no room")),
             qPrintable(messages.join(' ')));
    QVERIFY(db->rows("select * from class_Info").empty());
  }

  // 取消 while it reads: nothing stored, and the form takes the next run.
  void cancelledImportWritesNothing() {
    db->execute("insert into class_Info values ('101', '初中一年级', '王', 'A')");
    const fs::path file = db->folder() / "大.csv";
    {
      // The inner block closes the stream, and so flushes it, before the form reads the file.
      std::ofstream out(file);
      out << "学号,姓名,性别,出生日期,班号,联系电话,入校日期,家庭住址\n";
      // The numbers run from 100000 to 102999, so no two rows clash. The dates have no padding
      // zeros, and the file has no 备注 column; the second run below shows that both are accepted.
      for (int i = 0; i < 3000; ++i) out << 100000 + i << ",学生,男,2010-1-1,101,1,2022-9-1,x\n";
    }
    frmImport form;
    form.loadFile(QString::fromStdString(file.string()));
    // The click on 取消 waits in the event queue, since the next press does not return until the
    // import ends. It gets through only because the import handles events while it works;
    // otherwise all the rows would be stored first.
    QTimer::singleShot(0, &form, [&] { press(form, "cmdCancel"); });
    press(form, "cmdImport");
    QCOMPARE(result(form), QStringLiteral("已取消，没有写入任何数据。"));
    QVERIFY(db->rows("select * from student_Info").empty());
    QVERIFY(form.findChild<QPushButton*>(QStringLiteral("cmdImport"))->isEnabled());
    // The same form runs again without reloading the file, so a cancellation must not linger: this
    // time all 3000 rows go in.
    press(form, "cmdImport");
    QCOMPARE(db->rows("select * from student_Info").size(), std::size_t{3000});
  }

  void oldWorkbookAndUnreadableFileAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("xls") << "旧.xls"
                         << "\xD0\xCF\x11\xE0"
                         << QStringLiteral("请先在表格软件中另存为 .xlsx 或 .csv 文件。");
    // The name has an accepted ending but the content is plain text, so this refusal can come only
    // from trying to open the file.
    QTest::newRow("not-a-zip") << "坏.xlsx"
                               << "学号" << QStringLiteral("不是 zip 压缩包");
  }
  void oldWorkbookAndUnreadableFileAreRefused() {
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, message);
    const fs::path file = db->folder() / name.toStdString();
    std::ofstream(file) << content.toStdString();
    frmImport form;
    form.loadFile(QString::fromStdString(file.string()));
    // Exactly one message must appear. The text is searched rather than compared whole, since it
    // may say more than the expected part.
    QCOMPARE(boxes->texts().size(), 1);
    QVERIFY2(boxes->texts().at(0).contains(message), qPrintable(boxes->texts().at(0)));
    // A refused file must not be shown as the chosen one, so the path field stays empty.
    QVERIFY(form.findChild<QLineEdit*>(QStringLiteral("txtFile"))->text().isEmpty());
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::ImportFormTest)
#include "frm_import_test.moc"
