// Exporting a query's result as an Excel workbook: the file read back by unzipping its
// sheet's XML (every cell's text and type, the bold titles, the column widths), the
// order shown after sorting, and what a failed or stopped export leaves behind.

#include "forms/common/grid_xlsx.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <clocale>
#include <memory>

#include "data/module1.h"
#include "forms/common/file_dialog.h"
#include "forms/common/result_grid.h"
#include "tests/forms/form_driver.h"

using velmora::ResultGrid;
using Kind = velmora::ResultGridModel::Kind;
using namespace velmora::test;

namespace {

// The result query's six columns.
std::unique_ptr<ResultGrid> newResultGrid() {
  // The number after each title is the field's index in the result row. The kind decides the type
  // on export: Identifier cells such as "0012" stay text and keep their leading zeros, while
  // Number cells become numbers when their text can be read as one.
  auto grid = std::make_unique<ResultGrid>(
      std::vector<velmora::ResultGridModel::Column>{
          {QStringLiteral("考试编号"), 0},
          {QStringLiteral("学号"), 1, nullptr, Kind::Identifier},
          {QStringLiteral("姓名"), 2},
          {QStringLiteral("班号"), 3, nullptr, Kind::Identifier},
          {QStringLiteral("课程名称"), 4},
          {QStringLiteral("分数"), 5, nullptr, Kind::Number},
      },
      nullptr);
  grid->resize(700, 300);
  return grid;
}

// student_ID sorts as text, so "0012" comes before "2026010100001" and "3". A failed QVERIFY2
// leaves only this helper: the test is marked failed, but its caller runs on with an unfilled
// grid.
void showResults(ResultGrid& grid) {
  std::string message;
  auto records =
      velmora::data::RunSql("select * from result_Info order by student_ID", {}, message);
  QVERIFY2(records, message.c_str());
  grid.showRecords(*records);
}

// One member of the workbook, read with unzip (tools/install-deps).
QByteArray member(const QString& workbook, const QString& name) {
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), workbook, name});
  // A false result covers both a program that never started and one still running after 30
  // seconds; errorString tells them apart in the warning.
  if (!unzip.waitForFinished(30000) || unzip.exitStatus() != QProcess::NormalExit ||
      unzip.exitCode() != 0) {
    qWarning("unzip %s failed: %s", qPrintable(name),
             qPrintable(unzip.errorString() + unzip.readAllStandardError()));
    // Empty data ends the XML readers at once, so the helpers below return empty results and the
    // comparisons in the tests fail.
    return {};
  }
  return unzip.readAllStandardOutput();
}

// The "text:" and "number:" prefixes keep a text 90 and a number 90 apart within one map
// comparison. A cell without a value gets no entry in cells, though its style is still recorded.
struct Sheet {
  QMap<QString, QString> cells;  // "B2" -> "text:2026…" or "number:90"
  QMap<QString, int> styles;     // "B2" -> the cell's style index
  QList<double> widths;          // of the columns, in order
};

// The texts of the shared strings table, when the workbook has one.
QStringList sharedStrings(const QString& workbook) {
  QStringList strings;
  QXmlStreamReader xml(member(workbook, QStringLiteral("xl/sharedStrings.xml")));
  // readNextStartElement also returns false at a closing tag, so the second condition carries the
  // loop on to the document's end. readElementText stops on the closing si, which lets the next
  // round find the following one.
  while (xml.readNextStartElement() || !xml.atEnd()) {
    if (xml.isStartElement() && xml.name() == QLatin1String("si"))
      strings.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
    else if (!xml.isStartElement())
      xml.readNext();
  }
  return strings;
}

// One pass over the sheet: a c element sets the address and type, and the v or is element inside
// it then supplies the value. The shared strings are loaded first because such cells hold only an
// index into them.
Sheet readSheet(const QString& workbook) {
  const QStringList shared = sharedStrings(workbook);
  Sheet sheet;
  QXmlStreamReader xml(member(workbook, QStringLiteral("xl/worksheets/sheet1.xml")));
  QString at;
  QString type;
  while (!xml.atEnd()) {
    if (!xml.readNext() || !xml.isStartElement()) continue;
    const auto attribute = [&](const char* name) {
      return xml.attributes().value(QLatin1String(name)).toString();
    };
    if (xml.name() == QLatin1String("col")) {
      // One entry per col element, so the list lines up with the columns only when each column has
      // an element of its own; the test checks for six.
      sheet.widths.append(attribute("width").toDouble());
    } else if (xml.name() == QLatin1String("c")) {
      at = attribute("r");
      type = attribute("t");
      // A cell without an s attribute gives 0, the index of the default style.
      sheet.styles[at] = attribute("s").toInt();
    } else if (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("is")) {
      // An is element keeps its text in child elements, which must be included or the reader would
      // raise an error.
      const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      // With type "s" a value of 5 means entry 5 of the shared table. A cell with no type
      // attribute is a number by the format's default, so it falls through to the last branch.
      if (type == QLatin1String("s"))
        sheet.cells[at] = QStringLiteral("text:") + shared.value(value.toInt());
      else if (type == QLatin1String("inlineStr") || type == QLatin1String("str"))
        sheet.cells[at] = QStringLiteral("text:") + value;
      else
        sheet.cells[at] = QStringLiteral("number:") + value;
    }
  }
  if (xml.hasError()) qWarning("sheet XML: %s", qPrintable(xml.errorString()));
  return sheet;
}

// Whether the font of cell style `style` is bold, from the workbook's styles.
bool boldStyle(const QString& workbook, int style) {
  // Two steps lead to the answer: the style index picks an xf in cellXfs, and its fontId picks a
  // font by its position in the file.
  QXmlStreamReader xml(member(workbook, QStringLiteral("xl/styles.xml")));
  QList<bool> fonts;
  QList<int> fontOfStyle;
  bool inCellStyles = false;
  while (!xml.atEnd()) {
    xml.readNext();
    // cellStyleXfs holds xf elements too, so only those inside cellXfs are counted; otherwise
    // every style index would be shifted.
    if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) inCellStyles = false;
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("font")) fonts.append(false);
    // The b element sits inside its font, so it belongs to the font appended last.
    if (xml.name() == QLatin1String("b") && !fonts.isEmpty()) fonts.last() = true;
    if (xml.name() == QLatin1String("cellXfs")) inCellStyles = true;
    if (inCellStyles && xml.name() == QLatin1String("xf"))
      fontOfStyle.append(xml.attributes().value(QLatin1String("fontId")).toInt());
  }
  return style < fontOfStyle.size() && fonts.value(fontOfStyle[style]);
}

// The number format code of cell style `style`, "General" for the built-in one.
QString numberFormat(const QString& workbook, int style) {
  QXmlStreamReader xml(member(workbook, QStringLiteral("xl/styles.xml")));
  // Only format 0 is known beforehand. Any other built-in id that the file does not spell out in a
  // numFmt comes back as "?" and fails the comparison.
  QMap<int, QString> codes = {{0, QStringLiteral("General")}};
  QList<int> formatOfStyle;
  bool inCellStyles = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) inCellStyles = false;
    if (!xml.isStartElement()) continue;
    const auto attribute = [&](const char* name) {
      return xml.attributes().value(QLatin1String(name)).toString();
    };
    if (xml.name() == QLatin1String("numFmt"))
      codes[attribute("numFmtId").toInt()] = attribute("formatCode");
    if (xml.name() == QLatin1String("cellXfs")) inCellStyles = true;
    if (inCellStyles && xml.name() == QLatin1String("xf"))
      formatOfStyle.append(attribute("numFmtId").toInt());
  }
  // If style 1 has numFmtId 164 and a numFmt gives 164 the code "0.0", the answer for 1 is "0.0".
  // A style past the end of the list counts as format 0, General.
  return codes.value(formatOfStyle.value(style), QStringLiteral("?"));
}

// Hidden entries are included so that a leftover temporary file with a dot name shows up as well.
// QDir sorts by name, so two listings can be compared directly.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// While it lives, the save dialog is answered with `path`.
class SaveAnswer {
 public:
  explicit SaveAnswer(const QString& path) {
    // The handler holds a pointer to this object, so the object must stay in place and outlive
    // every save dialog it answers.
    velmora::SetSaveFileHandler([this, path](const velmora::SaveFileRequest& request) {
      offered = request;
      return path;
    });
  }
  // Clears the handler rather than putting an earlier one back, so two of these must not overlap.
  ~SaveAnswer() { velmora::SetSaveFileHandler({}); }
  velmora::SaveFileRequest offered;
};

}  // namespace

class GridXlsxTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void exportsEveryCellWithItsType() {
    db->execute(
        "insert into result_Info values "
        "('2000期中', '2026010100001', '张三', '0101', '语文', '90'), "
        "('2000期末', '0012', '李四', '0101', '数学', '85.5'), "
        "('2001期中', '3', '北京市海淀区学院路三十七号', '102', '英语', '缺考'), "
        "('2001期末', '4', '王五', '102', '英语', '')");
    auto grid = newResultGrid();
    showResults(*grid);
    grid->setPrintHeading(QStringLiteral("查询成绩信息"), {});
    QVERIFY(ShowActive(grid.get()));
    // Sorted by score, high to low: the file holds the rows as shown.
    QHeaderView* header = grid->horizontalHeader();
    // The middle of the sixth title, in viewport coordinates, clear of the section edges where a
    // press would start a resize.
    const QPoint score(header->sectionViewportPosition(5) + header->sectionSize(5) / 2,
                       header->height() / 2);
    // The first click sorts ascending, the second turns the order round.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, score);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, score);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("成绩.xlsx"));
    SaveAnswer answer(path);
    auto* action = Control<QAction>(grid.get(), QStringLiteral("gridExcelAction"));
    QCOMPARE(action->text(), QStringLiteral("导出为 Excel…"));
    action->trigger();
    QCOMPARE(boxes->texts(), QStringList());
    QCOMPARE(QFileInfo(answer.offered.suggestedPath).fileName(),
             QStringLiteral("查询成绩信息-%1.xlsx")
                 .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    QCOMPARE(answer.offered.filter, QStringLiteral("Excel 工作簿 (*.xlsx)"));
    // Exactly one entry: no temporary file may remain beside the workbook.
    QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("成绩.xlsx")});
    // Results name students: for the owner's eyes only, like any export.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());

    const Sheet sheet = readSheet(path);
    const QMap<QString, QString> expected = {
        {"A1", "text:考试编号"},
        {"B1", "text:学号"},
        {"C1", "text:姓名"},
        {"D1", "text:班号"},
        {"E1", "text:课程名称"},
        {"F1", "text:分数"},
        // High to low: the text that is no number, then the numbers, the empty score last.
        {"A2", "text:2001期中"},
        {"B2", "text:3"},
        {"C2", "text:北京市海淀区学院路三十七号"},
        {"D2", "text:102"},
        {"E2", "text:英语"},
        {"F2", "text:缺考"},
        {"A3", "text:2000期中"},
        {"B3", "text:2026010100001"},
        {"C3", "text:张三"},
        {"D3", "text:0101"},
        {"E3", "text:语文"},
        {"F3", "number:90"},
        {"A4", "text:2000期末"},
        {"B4", "text:0012"},
        {"C4", "text:李四"},
        {"D4", "text:0101"},
        {"E4", "text:数学"},
        {"F4", "number:85.5"},
        {"A5", "text:2001期末"},
        {"B5", "text:4"},
        {"C5", "text:王五"},
        {"D5", "text:102"},
        {"E5", "text:英语"},
    };
    // Comparing whole maps also catches surplus cells. F5, the empty score, is missing from the
    // expected ones because it must have no value at all.
    QCOMPARE(sheet.cells, expected);
    for (const char* title : {"A1", "C1", "F1"})
      QVERIFY2(boldStyle(path, sheet.styles.value(title)), qPrintable(title));
    QVERIFY(!boldStyle(path, sheet.styles.value(QStringLiteral("C3"))));
    // Widths from the content: the long name's column is the widest, every title fits.
    QCOMPARE(sheet.widths.size(), 6);
    QCOMPARE(*std::max_element(sheet.widths.begin(), sheet.widths.end()), sheet.widths[2]);
    // A Chinese character takes about two digit widths: the address of 13 characters needs 26, the
    // title 分数 needs 4.
    QVERIFY2(sheet.widths[2] >= 26 && sheet.widths[5] >= 4,
             qPrintable(QString::number(sheet.widths[2])));
  }

  // Scores stored as typed: blanks around a number keep it a number, whatever the
  // desktop's decimal sign; one past what a spreadsheet holds stays text.
  void scoresAsTypedAreNumbersASpreadsheetCanHold() {
    db->execute(
        "insert into result_Info values "
        "('2000期中', '1', '张三', '101', '语文', ' 77.5 '), "
        "('2000期中', '2', '李四', '101', '语文', '+.5'), "
        "('2000期中', '3', '王五', '101', '语文', '1e999')");
    auto grid = newResultGrid();
    showResults(*grid);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("成绩.xlsx"));
    SaveAnswer answer(path);
    const char* const previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the next setlocale call may overwrite the string the pointer refers to.
    const std::string restore = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a comma for the decimal sign, when installed
    Control<QAction>(grid.get(), QStringLiteral("gridExcelAction"))->trigger();
    // The locale belongs to the whole process, so it is put back before the first QCOMPARE, which
    // would return from the test on failure.
    std::setlocale(LC_NUMERIC, restore.c_str());
    QCOMPARE(boxes->texts(), QStringList());
    const Sheet sheet = readSheet(path);
    QCOMPARE(sheet.cells.value("F2"), QStringLiteral("number:77.5"));
    QCOMPARE(sheet.cells.value("F3"), QStringLiteral("number:0.5"));
    QCOMPARE(sheet.cells.value("F4"), QStringLiteral("text:1e999"));
  }

  // Figures keep the decimals the grid shows, as number formats: an average "83.0", a
  // rate "30.6%" (the fraction), a score its own; whole numbers stay general.
  void figuresKeepTheirDecimalsAsNumberFormats() {
    ResultGrid grid({}, nullptr);
    // " 85.50 " has two decimals, giving 85.5 with format 0.00; "30.6%" becomes 0.306 with 0.0%.
    // "1e1" is read as 10 and stays General, and "%" has no digits, so it remains text.
    grid.showTexts({"学号", "分数", "平均分", "及格率"},
                   {{"1001", " 85.50 ", "83.0", "30.6%"},
                    {"1002", "90", "100.0", "100.0%"},
                    {"1003", "1e1", "缺考", "%"}},
                   {Kind::Identifier, Kind::Number, Kind::Number, Kind::Number});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("统计.xlsx"));
    SaveAnswer answer(path);
    Control<QAction>(&grid, QStringLiteral("gridExcelAction"))->trigger();
    QCOMPARE(boxes->texts(), QStringList());
    const Sheet sheet = readSheet(path);
    const QStringList expected = {
        "B2|number:85.5|0.00",  "C2|number:83|0.0",     "D2|number:0.306|0.0%",
        "B3|number:90|General", "C3|number:100|0.0",    "D3|number:1|0.0%",
        "B4|number:10|General", "C4|text:缺考|General", "D4|text:%|General"};
    for (const QString& cell : expected) {
      const QString at = cell.section('|', 0, 0);
      QCOMPARE(at + '|' + sheet.cells.value(at) + '|' + numberFormat(path, sheet.styles.value(at)),
               cell);
    }
  }

  void failedOrStoppedExportLeavesTheFolderAsItWas_data() {
    QTest::addColumn<QString>("target");  // within the test's folder
    QTest::addColumn<bool>("stopped");    // by the progress, else failing
    QTest::newRow("missing-folder") << "nosuch/result.xlsx" << false;
    QTest::newRow("target-is-a-folder") << "sub" << false;
    QTest::newRow("stopped-new-file") << "result.xlsx" << true;
    QTest::newRow("stopped-replacing-a-file") << "plain.xlsx" << true;
  }
  void failedOrStoppedExportLeavesTheFolderAsItWas() {
    QFETCH(QString, target);
    QFETCH(bool, stopped);
    // Enough rows for the progress function to be called at least twice, since the second call is
    // the one that stops the export.
    db->execute(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
        "insert into result_Info select '2000期中', cast(200000 + i as text), '学生', '101', "
        "'语文', cast(i % 100 as text) from n");
    auto grid = newResultGrid();
    showResults(*grid);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    QFile plain(folder.filePath(QStringLiteral("plain.xlsx")));
    QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("kept") == 4);
    plain.close();
    const QStringList before = entries(folder.path());
    const QString path = folder.filePath(target);

    if (stopped) {
      int steps = 0;
      const velmora::CsvWrite written =
          velmora::WriteXlsxFile(path, grid->resultModel(), [&](int) { return ++steps < 2; });
      QCOMPARE(written.outcome, velmora::CsvWrite::Outcome::Cancelled);
    } else {
      SaveAnswer answer(path);
      Control<QAction>(grid.get(), QStringLiteral("gridExcelAction"))->trigger();
      // Checked before first() is used below, which needs a list that is not empty.
      QCOMPARE(boxes->boxes().size(), 1);
      const QString lead = QStringLiteral("未能导出到 %1，没有写入文件：").arg(path);
      // The message must go on after the lead, so that it also gives a reason.
      QVERIFY2(
          boxes->texts().first().startsWith(lead) && boxes->texts().first().size() > lead.size(),
          qPrintable(boxes->texts().first()));
    }
    // The listing compares names only; the two checks on sub and the content of plain.xlsx cover
    // what it cannot show.
    QCOMPARE(entries(folder.path()), before);
    QVERIFY(entries(folder.filePath(QStringLiteral("sub"))).isEmpty());
    QVERIFY(plain.open(QIODevice::ReadOnly));
    QCOMPARE(plain.readAll(), QByteArray("kept"));
  }
};

QTEST_MAIN(GridXlsxTest)
#include "grid_xlsx_test.moc"
