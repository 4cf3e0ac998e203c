// Copying, exporting and printing a query's result from its grid: the texts that
// reach the clipboard and the CSV file, which cells a selection copies, the export's
// failures and cancellation, the printout as a PDF file read back with poppler, and
// how a query form names its result for them.

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "data/date_text.h"
#include "data/module1.h"
#include "forms/common/file_dialog.h"
#include "forms/common/grid_export.h"
#include "forms/common/grid_print.h"
#include "forms/common/result_grid.h"
#include "forms/results/frm_inquireresult.h"
#include "forms/students/frm_inquiresinfo.h"
#include "tests/forms/form_driver.h"

using velmora::ResultGrid;
using namespace velmora::test;

namespace {

// The titles as the clipboard gets them when all four columns are copied: tabs between the fields
// and a plain line feed at the end, where the CSV file has commas and CR LF.
const QString kTitlesTsv = QStringLiteral("学号\t姓名\t出生日期\t家庭住址\n");
// The file starts with a byte order mark, by which spreadsheet programs recognise UTF-8. It is
// kept as bytes because the tests compare the file's raw contents.
const QByteArray kTitlesCsv = QStringLiteral("\uFEFF学号,姓名,出生日期,家庭住址\r\n").toUtf8();

// Four columns of the student query's grid, a date among them.
std::unique_ptr<ResultGrid> newGrid() {
  // Each number is the field's place in a record of "select *" from student_Info: 0 and 1 are the
  // number and name, 3 the birth date, 7 the address. The record order in showAll must keep
  // matching these.
  auto grid = std::make_unique<ResultGrid>(
      std::vector<velmora::ResultGridModel::Column>{
          {QStringLiteral("学号"), 0},
          {QStringLiteral("姓名"), 1},
          {QStringLiteral("出生日期"), 3, velmora::data::ShowDate},
          {QStringLiteral("家庭住址"), 7},
      },
      nullptr);
  grid->resize(600, 300);
  return grid;
}

// An empty address is stored as NULL.
void storeStudent(const TestDatabase& db, const QString& id, const QString& name,
                  const QString& address) {
  // The birth date is stored without leading zeros. The tests expect 2001-09-01, so they show that
  // copies and exports take the text made by ShowDate and not the stored one.
  db.execute(
      "insert into student_Info values (?, ?, '男', '2001-9-1', '101', '1', '2007-09-01', "
      "nullif(?, ''), '')",
      {id.toStdString(), name.toStdString(), address.toStdString()});
}

// Students 200001 to 200000 + count, named 学生1 and on.
void storeFillers(const TestDatabase& db, int count, const std::string& address = "学院路") {
  // The recursion starts from 1 and adds rows while i < count, so a count of 3 gives 1, 2 and 3.
  // The first row is stored whatever the count, so count must be at least 1.
  db.execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
             std::to_string(count) +
             ") insert into student_Info select cast(200000 + i as text), '学生' || cast(i as "
             "text), '男', '2001-09-01', '101', '138', '2007-09-01', '" +
             address + "', '' from n");
}

// Must agree with the numbers made in storeFillers. They have six digits starting with 2 as long
// as i stays below 100000, and the search in the PDF text relies on that form.
QString fillerId(int i) { return QString::number(200000 + i); }

// Fills the grid with every stored student in the order of their numbers, which the expected texts
// rely on. A failed query fails the test with the database's message and returns before the
// records are used.
void showAll(ResultGrid& grid) {
  std::string message;
  auto records =
      velmora::data::RunSql("select * from student_Info order by student_ID", {}, message);
  QVERIFY2(records, message.c_str());
  grid.showRecords(*records);
}

QAction* gridAction(const ResultGrid& grid, const char* name) {
  return Control<QAction>(&grid, QLatin1String(name));
}

// While it lives, the save dialog is answered with `path` and its requests kept.
class SaveFileAnswer {
 public:
  // The handler keeps a pointer to this object, so the object must stay where it is while
  // installed. An empty path answers as a user who cancels the dialog.
  explicit SaveFileAnswer(QString path) {
    velmora::SetSaveFileHandler([this, path](const velmora::SaveFileRequest& request) {
      requests.append(request);
      return path;
    });
  }
  // Takes the handler away again, so that no later export calls into a destroyed object.
  ~SaveFileAnswer() { velmora::SetSaveFileHandler({}); }
  QList<velmora::SaveFileRequest> requests;
};

// Hidden entries are listed too, so a temporary file left behind under a dotted name would show up
// in the comparisons.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A file that cannot be opened gives a marker instead of no bytes, so a missing file is not
// mistaken for an empty one.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The caller owns the printer. The output goes straight to a PDF file, so no print device is
// needed, and the fixed A4 size is what the expected 595 x 842 points rest on.
QPrinter* pdfPrinter(const QString& path) {
  auto* printer = new QPrinter(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(path);
  printer->setPageSize(QPageSize(QPageSize::A4));
  return printer;
}

const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

}  // namespace

// Runs the grid's copy, export and print actions on rows that each test stores for itself. Tests
// store the same student numbers again for each data row, so they count on db starting without
// them. The boxes object holds the messages shown, and an empty list of texts means that the user
// was told nothing.
class GridActionsTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void copiesAndExportsCellsAsSpreadsheetsReadThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("tsvLine");
    QTest::addColumn<QString>("csvLine");
    QTest::newRow("chinese") << "张三"
                             << "北京市海淀区学院路"
                             << "100001\t张三\t2001-09-01\t北京市海淀区学院路"
                             << "100001,张三,2001-09-01,北京市海淀区学院路";
    // A comma parts fields only in the CSV file, so the address is quoted there and stays bare on
    // the clipboard.
    QTest::newRow("comma") << "李四"
                           << "东路1号,2单元"
                           << "100001\t李四\t2001-09-01\t东路1号,2单元"
                           << "100001,李四,2001-09-01,\"东路1号,2单元\"";
    // Both formats put a field with quotes inside quotes and double each inner one: "东"路 becomes
    // """东""路", the outer pair added around the doubled ones.
    QTest::newRow("quotes") << "王\"小\"五"
                            << "\"东\"路"
                            << "100001\t\"王\"\"小\"\"五\"\t2001-09-01\t\"\"\"东\"\"路\""
                            << "100001,\"王\"\"小\"\"五\",2001-09-01,\"\"\"东\"\"路\"";
    // The reverse of the comma: a tab would split the field on the clipboard, so it is quoted
    // there, while the CSV file holds it bare.
    QTest::newRow("tab") << "赵\t六"
                         << "西路"
                         << "100001\t\"赵\t六\"\t2001-09-01\t西路"
                         << "100001,赵\t六,2001-09-01,西路";
    // A line break inside a field would end the record in either format, so both quote it.
    QTest::newRow("line-feed") << "钱七"
                               << "东路\n2号"
                               << "100001\t钱七\t2001-09-01\t\"东路\n2号\""
                               << "100001,钱七,2001-09-01,\"东路\n2号\"";
    // The break inside the field is kept as CR LF even on the clipboard, where records themselves
    // end in a plain line feed.
    QTest::newRow("cr-lf") << "钱七"
                           << "东路\r\n2号"
                           << "100001\t钱七\t2001-09-01\t\"东路\r\n2号\""
                           << "100001,钱七,2001-09-01,\"东路\r\n2号\"";
    // Blanks around a name are neither trimmed nor quoted. The empty address, stored as NULL,
    // comes out as an empty last field, so the line ends with its separator.
    QTest::newRow("blanks-kept-null-empty") << " 孙八 "
                                            << ""
                                            << "100001\t 孙八 \t2001-09-01\t"
                                            << "100001, 孙八 ,2001-09-01,";
    // A spreadsheet would run these as formulas; the file holds them as text.
    QTest::newRow("formula-cells") << "=1+2"
                                   << "@SUM(A1)"
                                   << "100001\t=1+2\t2001-09-01\t@SUM(A1)"
                                   << "100001,'=1+2,2001-09-01,'@SUM(A1)";
    // A leading plus or minus also gets the apostrophe in the file when the rest is no number. The
    // clipboard text is left as stored.
    QTest::newRow("signed-text") << "+86 138"
                                 << "-东路"
                                 << "100001\t+86 138\t2001-09-01\t-东路"
                                 << "100001,'+86 138,2001-09-01,'-东路";
    // A field that is a number as a whole keeps its sign without an apostrophe, exponent included,
    // so that a spreadsheet still reads it as a number.
    QTest::newRow("signed-numbers") << "-5"
                                    << "+1.5e3"
                                    << "100001\t-5\t2001-09-01\t+1.5e3"
                                    << "100001,-5,2001-09-01,+1.5e3";
  }
  void copiesAndExportsCellsAsSpreadsheetsReadThem() {
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, tsvLine);
    QFETCH(QString, csvLine);
    storeStudent(*db, QStringLiteral("100001"), name, address);
    // A second, plain student follows the odd one, so the comparison also shows that the record
    // after a quoted field starts on its own line.
    storeStudent(*db, QStringLiteral("100002"), QStringLiteral("周九"), QStringLiteral("南路"));
    auto grid = newGrid();
    showAll(*grid);
    // The key sequences below reach the grid's actions only while its window is active and the
    // grid has the focus.
    QVERIFY(ShowActive(grid.get()));
    grid->setFocus();
    const QString second = QStringLiteral("100002\t周九\t2001-09-01\t南路");

    // Cleared first, so that text left by an earlier copy cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(grid.get(), QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), kTitlesTsv + tsvLine + '\n' + second + '\n');

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("result.csv"));
    // The umask set next would by itself let others read a new file. The permission check at the
    // end therefore passes only if the export limits the file to its owner.
    SaveFileAnswer answer(path);
    ::umask(022);
    QTest::keySequence(grid.get(), QKeySequence::Save);
    QCOMPARE(answer.requests.size(), 1);
    // The second student's CSV line is made from the tab-separated one by swapping the separators,
    // which works because none of its fields needs quoting.
    QCOMPARE(fileBytes(path), kTitlesCsv + (csvLine + QStringLiteral("\r\n") +
                                            QString(second).replace('\t', ',') + "\r\n")
                                               .toUtf8());
    QCOMPARE(boxes->texts(), QStringList());
    // Nothing but the result may remain in the folder, so a temporary file used on the way has to
    // be gone.
    QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("result.csv")});
    // Under a umask that lets others read.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
  }

  void copiesTheRowsAndColumnsOfTheSelection_data() {
    // A QRect here is column, row, width, height: QRect(1, 2, 1, 1) is the one cell in column 1 of
    // model row 2, which is the second student's name.
    QTest::addColumn<QList<QRect>>("selected");  // in model cells; model row 0 holds the titles
    QTest::addColumn<QString>("copied");
    // With no selection the whole result is copied, titles included.
    QTest::newRow("nothing-selected")
        << QList<QRect>{}
        << kTitlesTsv +
               "1\t甲\t2001-09-01\t东路\n2\t乙\t2001-09-01\t西路\n3\t丙\t2001-09-01\t南路\n";
    QTest::newRow("one-cell") << QList<QRect>{QRect(1, 2, 1, 1)} << QStringLiteral("姓名\n乙\n");
    QTest::newRow("block") << QList<QRect>{QRect(0, 1, 2, 2)}
                           << QStringLiteral("学号\t姓名\n1\t甲\n2\t乙\n");
    // The selection covers the title row as well as the three records, yet the title is copied
    // once.
    QTest::newRow("column-with-its-title")
        << QList<QRect>{QRect(3, 0, 1, 4)} << QStringLiteral("家庭住址\n东路\n西路\n南路\n");
    QTest::newRow("titles-only") << QList<QRect>{QRect(0, 0, 4, 1)} << kTitlesTsv;
    // Copied are the selected rows crossed with the selected columns: rows 1 and 3, columns 0 and
    // 2. That brings in two cells nobody selected and leaves out row 2. The order is the grid's,
    // although the later cell was selected first.
    QTest::newRow("scattered-cells")
        << QList<QRect>{QRect(2, 3, 1, 1), QRect(0, 1, 1, 1)}
        << QStringLiteral("学号\t出生日期\n1\t2001-09-01\n3\t2001-09-01\n");
  }
  void copiesTheRowsAndColumnsOfTheSelection() {
    QFETCH(QList<QRect>, selected);
    QFETCH(QString, copied);
    storeStudent(*db, QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("东路"));
    storeStudent(*db, QStringLiteral("2"), QStringLiteral("乙"), QStringLiteral("西路"));
    storeStudent(*db, QStringLiteral("3"), QStringLiteral("丙"), QStringLiteral("南路"));
    auto grid = newGrid();
    showAll(*grid);
    const QAbstractItemModel* model = grid->model();
    // Each rectangle is added to the selection instead of replacing it. QRect's bottom and right
    // are the last row and column inside it, which is what QItemSelection expects as its corner.
    for (const QRect& cells : selected)
      grid->selectionModel()->select(QItemSelection(model->index(cells.top(), cells.left()),
                                                    model->index(cells.bottom(), cells.right())),
                                     QItemSelectionModel::Select);
    gridAction(*grid, "gridCopyAction")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
  }

  void contextMenuOffersCopyExportAndPrint() {
    storeFillers(*db, 3);
    auto grid = newGrid();
    showAll(*grid);
    QVERIFY(ShowActive(grid.get()));
    QStringList offered;
    // The menu runs its own event loop within sendEvent, so the reader has to be queued
    // beforehand. It notes the entries and closes the menu, which lets sendEvent return. Without a
    // menu the list stays empty and the comparison fails.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      // Text and shortcut are joined by a blank, so the Excel entry, which has no shortcut, ends
      // in one.
      for (const QAction* action : menu->actions())
        offered.append(action->text() + ' ' + action->shortcut().toString());
      menu->close();
    });
    const QPoint inside = grid->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, inside,
                            grid->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(grid->viewport(), &event);
    QCOMPARE(offered,
             (QStringList{QStringLiteral("复制 Ctrl+C"), QStringLiteral("导出为 CSV… Ctrl+S"),
                          QStringLiteral("导出为 Excel… "), QStringLiteral("打印… Ctrl+P")}));
  }

  void tabLeavesTheGridForTheFormsNextControl() {
    velmora::frmInquiresinfo form;
    QVERIFY(ShowActive(&form));
    auto* grid = Control<ResultGrid>(&form, QStringLiteral("myflexgrid"));
    grid->setFocus();
    // Item views can use Tab to step from cell to cell, which would hold a keyboard user inside
    // the grid. Here the key must pass the focus on.
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(FocusName(), QStringLiteral("Check1_0"));
  }

  void exportOffersTheCaptionAndToday_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("offered");
    QTest::newRow("caption") << "查询成绩信息"
                             << "查询成绩信息-" + kToday + ".csv";
    // Without a caption the file name falls back to a general word for a query result.
    QTest::newRow("no-caption") << ""
                                << "查询结果-" + kToday + ".csv";
  }
  void exportOffersTheCaptionAndToday() {
    QFETCH(QString, caption);
    QFETCH(QString, offered);
    storeFillers(*db, 2);
    auto grid = newGrid();
    showAll(*grid);
    grid->setPrintHeading(caption, QStringLiteral("按班号：101"));
    SaveFileAnswer cancelled({});  // the user cancels the dialog
    gridAction(*grid, "gridExportAction")->trigger();
    QCOMPARE(cancelled.requests.size(), 1);
    const velmora::SaveFileRequest& request = cancelled.requests.first();
    QCOMPARE(QFileInfo(request.suggestedPath).fileName(), offered);
    QVERIFY(QFileInfo(request.suggestedPath).isAbsolute());
    QVERIFY2(request.filter.contains(QStringLiteral("*.csv")), qPrintable(request.filter));
    QCOMPARE(request.defaultSuffix, QStringLiteral("csv"));
    // Cancelling is the user's choice and no failure, so no message may appear.
    QCOMPARE(boxes->texts(), QStringList());
  }

  void queryFormNamesItsResult_data() {
    QTest::addColumn<bool>("results");  // the result query, else the student query
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("criteria");
    QTest::newRow("students-by-class")
        << false << QList<int>{2} << QStringList{"", "", "101"} << "按班号：101";
    // The number loses its outer blanks, while the name keeps its trailing one. Two ticked
    // criteria are joined by a full-width semicolon, in the order of the check boxes.
    QTest::newRow("students-number-trimmed-name-as-typed")
        << false << QList<int>{0, 1} << QStringList{" 100001 ", "张三 ", ""}
        << "按学号：100001；按姓名：张三 ";
    QTest::newRow("results-by-course")
        << true << QList<int>{2} << QStringList{"", "", "语文"} << "按课程：语文";
  }
  void queryFormNamesItsResult() {
    QFETCH(bool, results);
    QFETCH(QList<int>, ticked);
    QFETCH(QStringList, typed);
    QFETCH(QString, criteria);
    // The stored name ends in a blank because the second case searches for it exactly as typed,
    // trailing blank included.
    storeStudent(*db, QStringLiteral("100001"), QStringLiteral("张三 "), QStringLiteral("东路"));
    db->execute(
        "insert into result_Info values ('2000期中', '100001', '张三 ', '101', '语文', '90')");
    std::unique_ptr<QWidget> form;
    if (results)
      form = std::make_unique<velmora::frmInquireresult>();
    else
      form = std::make_unique<velmora::frmInquiresinfo>();
    // Position i in this list belongs to the check box Check1_i and to typed[i]. The two forms
    // differ only in the third box.
    const QStringList textBoxes = {
        QStringLiteral("txtSID"), QStringLiteral("txtName"),
        results ? QStringLiteral("txtCourse") : QStringLiteral("txtClassno")};
    const QString caption =
        results ? QStringLiteral("查询成绩信息") : QStringLiteral("查询学籍信息");
    QVERIFY(ShowActive(form.get()));
    auto* grid = Control<ResultGrid>(form.get(), QStringLiteral("myflexgrid"));
    QCOMPARE(grid->printHeading().caption, caption);
    for (int i = 0; i < 3; ++i) {
      Control<QCheckBox>(form.get(), QStringLiteral("Check1_%1").arg(i))
          ->setChecked(ticked.contains(i));
      ReplaceText(Control(form.get(), textBoxes[i]), typed[i]);
    }
    Click(form.get(), QStringLiteral("cmdInquire"));
    QCOMPARE(grid->Rows(), 3);
    QCOMPARE(grid->printHeading().criteria, criteria);
    QCOMPARE(grid->printHeading().caption, caption);

    // A query refused by its checks leaves the result, and what names it, as it was.
    for (int i = 0; i < 3; ++i)
      Control<QCheckBox>(form.get(), QStringLiteral("Check1_%1").arg(i))->setChecked(false);
    // With no box ticked the form refuses the query with a message. The criteria of the last
    // accepted query must stay, because its rows are still in the grid.
    Click(form.get(), QStringLiteral("cmdInquire"));
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("请设置查询方式！")});
    QCOMPARE(grid->printHeading().criteria, criteria);

    SaveFileAnswer cancelled({});
    grid->setFocus();
    QTest::keySequence(grid, QKeySequence::Save);
    QCOMPARE(cancelled.requests.size(), 1);
    QCOMPARE(QFileInfo(cancelled.requests.first().suggestedPath).fileName(),
             caption + '-' + kToday + ".csv");
  }

  void failedExportSaysWhyAndLeavesNoFile_data() {
    QTest::addColumn<QString>("target");  // within the test's folder
    QTest::newRow("missing-folder") << "nosuch/result.csv";
    QTest::newRow("folder-is-a-file") << "plain.txt/result.csv";
    QTest::newRow("target-is-a-folder") << "sub";
  }
  void failedExportSaysWhyAndLeavesNoFile() {
    QFETCH(QString, target);
    storeFillers(*db, 10);
    auto grid = newGrid();
    showAll(*grid);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    QFile plain(folder.filePath(QStringLiteral("plain.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("kept") == 4);
    plain.close();
    // Taken after the folder and the plain file are set up, so that the later comparison shows
    // anything the failed export added or removed.
    const QStringList before = entries(folder.path());

    const QString path = folder.filePath(target);
    SaveFileAnswer answer(path);
    gridAction(*grid, "gridExportAction")->trigger();
    QCOMPARE(boxes->boxes().size(), 1);
    const QString text = boxes->texts().first();
    const QString lead = QStringLiteral("未能导出到 %1，没有写入文件：").arg(path);
    // The message must go on after the lead, so a reason is given, but its wording is left open
    // because it depends on the failure.
    QVERIFY2(text.startsWith(lead) && text.size() > lead.size(), qPrintable(text));
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(entries(folder.path()), before);
    QVERIFY(entries(folder.filePath(QStringLiteral("sub"))).isEmpty());
    QCOMPARE(fileBytes(plain.fileName()), QByteArray("kept"));
  }

  void stoppedWorkLeavesNoFile_data() {
    QTest::addColumn<bool>("fileExisted");
    QTest::newRow("new-file") << false;
    QTest::newRow("replacing-a-file") << true;
  }
  void stoppedWorkLeavesNoFile() {
    QFETCH(bool, fileExisted);
    // Enough rows for the writer to report its progress more than twice, so that a stop at the
    // second report comes in the middle of the work.
    constexpr int kRows = 10000;
    storeFillers(*db, kRows);
    auto grid = newGrid();
    showAll(*grid);
    const velmora::ResultGridModel& model = grid->resultModel();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("result.csv"));
    if (fileExisted) {
      QFile old(path);
      QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }
    const QStringList before = entries(folder.path());

    // Told every row in the end, in rising steps.
    QList<int> told;
    // The callback is told how many rows are done and answers whether to go on: true continues,
    // false cancels.
    const velmora::GridFileWrite whole = velmora::WriteCsvFile(path, model, [&](int done) {
      told.append(done);
      return true;
    });
    QCOMPARE(whole.outcome, velmora::GridFileWrite::Outcome::Written);
    QVERIFY(told.size() > 2);
    QCOMPARE(told.last(), kRows);
    QVERIFY(std::is_sorted(told.begin(), told.end()));
    const QByteArray written = fileBytes(path);
    QVERIFY(written.endsWith(QStringLiteral("%1,学生%2,2001-09-01,学院路\r\n")
                                 .arg(fillerId(kRows))
                                 .arg(kRows)
                                 .toUtf8()));
    // One line end for the titles and one for each row, as no filler field holds a line break.
    QCOMPARE(written.count("\r\n"), 1 + kRows);
    // The finished file is removed and the old one put back, so the cancelled export starts from
    // the same folder as recorded in before.
    QVERIFY(QFile::remove(path));
    if (fileExisted) {
      QFile old(path);
      QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }

    // Stopped after the first step: the folder holds what it held before.
    int steps = 0;
    // The first call makes steps 1 and returns true, the second makes it 2 and returns false.
    const velmora::GridFileWrite stopped =
        velmora::WriteCsvFile(path, model, [&](int) { return ++steps < 2; });
    QCOMPARE(stopped.outcome, velmora::GridFileWrite::Outcome::Cancelled);
    QCOMPARE(entries(folder.path()), before);
    if (fileExisted) QCOMPARE(fileBytes(path), QByteArray("old"));

    // The counter must start again, or the first call would already stop the work. A stopped copy
    // gives no text at all instead of a part of it.
    steps = 0;
    QVERIFY(!velmora::TabSeparatedText(model, velmora::AllCells(model),
                                       [&](int) { return ++steps < 2; }));
  }

  void printsThePagesOfATableToPdf_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("wide");  // an address wider than a portrait page
    QTest::addColumn<QString>("pageSize");
    QTest::newRow("one-row") << 1 << false << "595 x 842";
    QTest::newRow("several-pages") << 150 << false << "595 x 842";
    // An address of 120 wide letters makes the page turn, so the same A4 sheet is reported with
    // its sides swapped.
    QTest::newRow("wide-landscape") << 150 << true << "842 x 595";
  }
  void printsThePagesOfATableToPdf() {
    QFETCH(int, rows);
    QFETCH(bool, wide);
    QFETCH(QString, pageSize);
    storeFillers(*db, rows, wide ? std::string(120, 'W') : "学院路");
    auto grid = newGrid();
    showAll(*grid);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("result.pdf"));
    const std::unique_ptr<QPrinter> printer(pdfPrinter(path));
    const velmora::PrintHeading heading{QStringLiteral("查询学籍信息"),
                                        QStringLiteral("按班号：101")};
    // Has to come before printing, since it chooses the page's orientation from the width of the
    // result in the given font.
    velmora::SuitPageToResult(*printer, grid->resultModel(), grid->font());
    // The date is passed in, so the heading can be checked against a fixed day whenever the test
    // runs.
    const std::optional<int> pages = velmora::PrintResult(*printer, grid->resultModel(), heading,
                                                          grid->font(), QDate(2026, 12, 24));
    QVERIFY(pages);

    const QString info = ProgramOutput(QStringLiteral("pdfinfo"), {path});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(*pages))),
             qPrintable(info));
    QVERIFY2(
        info.contains(QRegularExpression(QStringLiteral("Page size:\\s+%1 pts").arg(pageSize))),
        qPrintable(info));
    // The Chinese texts are drawn in a CJK font, which is embedded.
    const QString fonts = ProgramOutput(QStringLiteral("pdffonts"), {path});
    QVERIFY2(
        fonts.contains(QRegularExpression(QStringLiteral("^\\S*(WenQuanYi|CJK|Hei)\\S*\\s.* yes "),
                                          QRegularExpression::MultilineOption)),
        qPrintable(fonts));

    // Every page: the titles, then rows, then its number. Every row once, in order;
    // every page but the last as full as the ones before it (the first has the
    // heading's share less).
    QStringList printedIds;
    QList<int> rowsPerPage;
    // The word boundaries and the six digits keep other numbers out: 2001 in a birth date has only
    // four digits.
    const QRegularExpression id(QStringLiteral("\\b2\\d{5}\\b"));
    for (int page = 1; page <= *pages; ++page) {
      const QString text =
          ProgramOutput(QStringLiteral("pdftotext"),
                        {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                         QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
      QVERIFY2(
          text.contains(QRegularExpression(QStringLiteral("学号\\s+姓名\\s+出生日期\\s+家庭住址"))),
          qPrintable(text));
      QVERIFY2(text.contains(QStringLiteral("第 %1 页，共 %2 页").arg(page).arg(*pages)),
               qPrintable(text));
      QCOMPARE(text.contains(QStringLiteral("查询学籍信息")), page == 1);
      if (page == 1) {
        QVERIFY(text.contains(QStringLiteral("按班号：101")));
        QVERIFY(text.contains(QStringLiteral("2026-12-24")));
      }
      int onPage = 0;
      for (auto match = id.globalMatch(text); match.hasNext(); ++onPage)
        printedIds.append(match.next().captured());
      rowsPerPage.append(onPage);
    }
    QStringList expectedIds;
    for (int i = 1; i <= rows; ++i) expectedIds.append(fillerId(i));
    // Comparing the whole lists finds a row lost or printed twice at a page break as well as one
    // out of order.
    QCOMPARE(printedIds, expectedIds);
    // Page 2 sets the measure for the full pages. With five pages, pages 2 to 4 are compared and
    // the last, which may be short, is left out.
    for (int page = 2; page < *pages; ++page) QCOMPARE(rowsPerPage[page - 1], rowsPerPage[1]);
    // The heading takes room on page 1, so it holds fewer rows than page 2. With just two pages,
    // the second is the last and may hold fewer still.
    if (*pages > 1) QVERIFY(rowsPerPage[0] < rowsPerPage[1] || *pages == 2);
    if (rows > 1) QVERIFY2(*pages > 1, "a result of many rows spans pages");
  }

  void printsOnlyTheChosenPages() {
    storeFillers(*db, 150);
    auto grid = newGrid();
    showAll(*grid);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("result.pdf"));
    const std::unique_ptr<QPrinter> printer(pdfPrinter(path));
    printer->setPageRanges(QPageRanges::fromString(QStringLiteral("2-3")));
    const std::optional<int> pages =
        velmora::PrintResult(*printer, grid->resultModel(), {}, grid->font(), QDate(2026, 12, 24));
    // The returned number counts the pages of the whole result, not the two printed. More than
    // three means that pages are left out on both sides of the range.
    QVERIFY(pages && *pages > 3);
    QVERIFY(ProgramOutput(QStringLiteral("pdfinfo"), {path})
                .contains(QRegularExpression("Pages:\\s+2\\n")));
    const QString text = ProgramOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // The printed pages keep their numbers and the total of the whole result, so they do not start
    // again from 1.
    QVERIFY2(text.contains(QStringLiteral("第 2 页，共 %1 页").arg(*pages)) &&
                 text.contains(QStringLiteral("第 3 页，共 %1 页").arg(*pages)) &&
                 !text.contains(QStringLiteral("第 1 页")) && !text.contains(fillerId(1)),
             qPrintable(text));
  }

  void printToAFileThatCannotBeWrittenFails() {
    storeFillers(*db, 3);
    auto grid = newGrid();
    showAll(*grid);
    QTemporaryDir folder;
    const std::unique_ptr<QPrinter> printer(
        pdfPrinter(folder.filePath(QStringLiteral("nosuch/result.pdf"))));
    // The printer's folder does not exist, so printing cannot start. The result is then empty
    // instead of a page count, and the folder stays as it was.
    QVERIFY(!velmora::PrintResult(*printer, grid->resultModel(), {}, grid->font(), QDate()));
    QVERIFY(entries(folder.path()).isEmpty());
  }

  void printShortcutOpensThePreviewOfEveryPage() {
    storeFillers(*db, 150);
    auto grid = newGrid();
    showAll(*grid);
    grid->setPrintHeading(QStringLiteral("查询学籍信息"), QStringLiteral("按班号：101"));
    QVERIFY(ShowActive(grid.get()));
    grid->setFocus();
    // Stays at -1 if no preview opens, so the check below fails in that case too.
    int previewPages = -1;
    // The preview is modal and holds up the key sequence until it closes, so its reader is queued
    // first. Rejecting the dialog lets the test go on.
    QTimer::singleShot(0, [&] {
      auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
      if (!preview) return;
      previewPages = Control<QPrintPreviewWidget>(preview, {})->pageCount();
      preview->reject();
    });
    QTest::keySequence(grid.get(), QKeySequence::Print);
    QVERIFY2(previewPages > 1, qPrintable(QString::number(previewPages)));
    QCOMPARE(boxes->texts(), QStringList());
  }
};

// The widgets need the QApplication that this macro sets up. The class with Q_OBJECT is defined in
// this source file, so its moc output is included after it.
QTEST_MAIN(GridActionsTest)
#include "grid_actions_test.moc"
