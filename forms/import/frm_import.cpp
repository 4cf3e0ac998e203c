/*
 * Leads a table file from choice to import in a chain of steps: loadFile() finds the sheets,
 * loadHeadings() the headings, fillMapping() proposes a target column for each heading, and
 * refreshPreview() shows the first rows under that mapping. Each step calls the next, so picking
 * another sheet, table or column enters the chain at its own point. The job is not stored as such:
 * fileImport() puts it together from path_ and the widgets whenever it is needed. Checking and
 * importing share run(), whose progress callback keeps the window responding.
 */
#include "forms/import/frm_import.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "data/db_error.h"
#include "forms/common/busy_cursor.h"
#include "forms/common/column_fit.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/file_dialog.h"
#include "forms/common/message_box.h"
#include "import/column_titles.h"
#include "import/table_file.h"
#include "import/xlsx_reader.h"

namespace velmora {

namespace {

const QString kCaption = QStringLiteral("导入数据");
// The caption of the preview box states this number in its own text, so the two must change
// together.
constexpr std::size_t kPreviewRows = 20;

struct Target {
  const char* caption;
  const char* table;
};
// The table list is filled in this order and table() uses its index to look up the entry here, so
// the list must not be sorted or filtered on its own.
constexpr Target kTargets[] = {{"学生", "student_Info"},
                               {"班级", "class_Info"},
                               {"课程", "course_Info"},
                               {"成绩", "result_Info"}};

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

QString columnCaption(const data::TableDefinition& table, std::size_t column) {
  const char* title = import::ColumnTitle(table, column);
  const QString name = QString::fromLatin1(table.columns[column]);
  // Both values go in through one arg() call, so a %2 within the title would not be taken for the
  // place of the name. A column without a title shows its name alone.
  return title ? QStringLiteral("%1（%2）").arg(QString::fromUtf8(title), name) : name;
}

QTableWidget* newGrid(const QString& name, const QStringList& headers, QWidget* parent) {
  auto* grid = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  grid->setObjectName(name);
  grid->setHorizontalHeaderLabels(headers);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

// setItem() passes the item to the grid, which deletes it when it is replaced or its row is
// removed.
QTableWidgetItem* cell(const QString& value) { return new QTableWidgetItem(value); }

// A group box holding one widget, named by its caption for assistive tools.
QGroupBox* framed(const QString& caption, QWidget* inside, QWidget* parent) {
  auto* box = new QGroupBox(caption, parent);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(inside);
  inside->setAccessibleName(caption);
  return box;
}

}  // namespace

frmImport::frmImport(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmImport"));
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(FieldFont());

  QLabel* lblFile = NewLabel(QStringLiteral("lblFile"), QStringLiteral("文件："), this);
  txtFile = NewLineEdit(QStringLiteral("txtFile"), this);
  txtFile->setReadOnly(true);
  cmdChoose = NewPushButton(QStringLiteral("cmdChoose"), QStringLiteral("选择…"), this);
  lblSheet = NewLabel(QStringLiteral("lblSheet"), QStringLiteral("工作表："), this);
  comboSheet = new QComboBox(this);
  comboSheet->setObjectName(QStringLiteral("comboSheet"));
  QLabel* lblTable = NewLabel(QStringLiteral("lblTable"), QStringLiteral("导入到："), this);
  comboTable = new QComboBox(this);
  comboTable->setObjectName(QStringLiteral("comboTable"));
  for (const Target& target : kTargets) comboTable->addItem(QString::fromUtf8(target.caption));
  gridMapping = newGrid(QStringLiteral("gridMapping"),
                        {QStringLiteral("文件中的列"), QStringLiteral("导入到")}, this);
  // Starts without columns; refreshPreview() sets them from the chosen table.
  gridPreview = newGrid(QStringLiteral("gridPreview"), {}, this);
  cmdCheck = NewPushButton(QStringLiteral("cmdCheck"), QStringLiteral("检查"), this);
  cmdImport = NewPushButton(QStringLiteral("cmdImport"), QStringLiteral("导入"), this);
  progressBar = new QProgressBar(this);
  progressBar->setObjectName(QStringLiteral("progressBar"));
  progressBar->setRange(0, 1);
  progressBar->setValue(0);
  progressBar->setTextVisible(false);
  cmdCancel = NewPushButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"), this);
  lblResult = new QLabel(this);
  lblResult->setObjectName(QStringLiteral("lblResult"));
  gridRefused =
      newGrid(QStringLiteral("gridRefused"), {QStringLiteral("行"), QStringLiteral("原因")}, this);

  auto* fields = new QGridLayout;
  fields->addWidget(lblFile, 0, 0);
  fields->addWidget(txtFile, 0, 1);
  lblFile->setBuddy(txtFile);
  fields->addWidget(cmdChoose, 0, 2);
  PlaceField(fields, 1, 0, lblSheet, comboSheet);
  PlaceField(fields, 2, 0, lblTable, comboTable);
  auto* running = new QHBoxLayout;
  running->addWidget(progressBar, 1);
  running->addWidget(cmdCancel);
  auto* column = new QVBoxLayout(this);
  column->addLayout(fields);
  column->addWidget(framed(QStringLiteral("列的对应"), gridMapping, this), 1);
  column->addWidget(framed(QStringLiteral("预览（前 20 行）"), gridPreview, this), 1);
  column->addLayout(CentredButtonRow({cmdCheck, cmdImport}));
  column->addLayout(running);
  column->addWidget(lblResult);
  column->addWidget(framed(QStringLiteral("被拒绝的行"), gridRefused, this), 1);

  connect(cmdChoose, &QPushButton::clicked, this, &frmImport::onCmdChooseClicked);
  connect(comboSheet, &QComboBox::activated, this, &frmImport::onComboSheetActivated);
  connect(comboTable, &QComboBox::activated, this, &frmImport::onComboTableActivated);
  connect(cmdCheck, &QPushButton::clicked, this, &frmImport::onCmdCheckClicked);
  connect(cmdImport, &QPushButton::clicked, this, &frmImport::onCmdImportClicked);
  connect(cmdCancel, &QPushButton::clicked, this, &frmImport::onCmdCancelClicked);

  lblSheet->hide();
  comboSheet->hide();
  setRunning(false);
  // Wide enough for a student's nine columns in the grids without scrolling far.
  setMinimumSize(760, 640);
}

const data::TableDefinition& frmImport::table() const {
  // An index of -1, nothing chosen, counts as the first target. A name in kTargets that the table
  // definitions lack ends in the exception below.
  const std::string name = kTargets[std::max(comboTable->currentIndex(), 0)].table;
  for (const auto& definition : data::Tables())
    if (definition.name == name) return definition;
  throw std::logic_error("no table " + name);
}

import::FileImport frmImport::fileImport() const {
    import::FileImport file{table().name,
                            std::filesystem::path(QFile::encodeName(path_).toStdString()),
                            static_cast<std::size_t>(std::max(comboSheet->currentIndex(), 0)),
                            {}};
// Grid row r stands for column r of the file, so the result has one entry per heading, in file
// order. Choices of 不导入, column 0 and column 3 give nullopt, 0, 3.
for (int row = 0; row < gridMapping->rowCount(); ++row) {
  const auto* choice = qobject_cast<QComboBox*>(gridMapping->cellWidget(row, 1));
  const int column = choice ? choice->currentData().toInt() : -1;
  file.columns.push_back(column < 0 ? std::nullopt
                                    : std::optional<std::size_t>(static_cast<std::size_t>(column)));
}
return file;
}  // namespace velmora

void frmImport::onCmdChooseClicked() {
  const QString path = OpenFileName(
      this, {kCaption, {}, QStringLiteral("表格文件 (*.xlsx *.csv *.xls);;所有文件 (*)")});
  // An empty path keeps the file loaded before.
  if (!path.isEmpty()) loadFile(path);
}

void frmImport::loadFile(const QString& path) {
  const std::filesystem::path file(QFile::encodeName(path).toStdString());
  // Decided by the name's ending alone, before the file is opened.
  if (file.extension() == ".xls" || file.extension() == ".XLS") {
    WarningBox(this, QString::fromUtf8(import::kOldWorkbookRefusal));
    return;
  }
  std::vector<std::string> sheets;
  try {
    // For any other file the sheet list stays empty. The selector is then hidden, and its index of
    // -1 becomes sheet 0 in fileImport().
    if (import::IsWorkbook(file)) sheets = import::XlsxSheetNames(file);
  } catch (const std::exception& error) {
    WarningBox(this, QString::fromUtf8(error.what()));
    return;
  }
  // Only from here on does the new file replace the old one; the returns above leave the earlier
  // path, sheets and mapping in place.
  path_ = path;
  txtFile->setText(path);
  comboSheet->clear();
  for (const auto& sheet : sheets) comboSheet->addItem(text(sheet));
  lblSheet->setVisible(sheets.size() > 1);
  comboSheet->setVisible(sheets.size() > 1);
  // Filling the sheet list does not send activated, so the headings have to be loaded by a direct
  // call.
  loadHeadings();
}

void frmImport::onComboSheetActivated() { loadHeadings(); }

// The headings belong to the file and not to the table, so the kept ones are matched again.
void frmImport::onComboTableActivated() { fillMapping(headings_); }

void frmImport::loadHeadings() {
  gridRefused->setRowCount(0);
  lblResult->clear();
  try {
    const BusyCursor busy;
    // The mapping grid still holds the previous headings at this point. That does no harm, as only
    // the file and the sheet are taken from the description.
    headings_ = import::FileHeadings(fileImport().file, fileImport().sheet);
  } catch (const std::exception& error) {
    // Emptied so that the call below clears the mapping too, instead of leaving one that belongs
    // to other headings.
    headings_.clear();
    WarningBox(this, QString::fromUtf8(error.what()));
  }
  fillMapping(headings_);
}

void frmImport::fillMapping(const std::vector<std::string>& headings) {
  const data::TableDefinition& target = table();
  const import::ColumnMap matched = import::MatchHeadings(target, headings);
  gridMapping->setRowCount(static_cast<int>(headings.size()));
  for (std::size_t row = 0; row < headings.size(); ++row) {
    gridMapping->setItem(static_cast<int>(row), 0, cell(text(headings[row])));
    auto* choice = new QComboBox(gridMapping);
    choice->setAccessibleName(QStringLiteral("%1 导入到").arg(text(headings[row])));
    choice->addItem(QStringLiteral("不导入"), -1);
    for (std::size_t column = 0; column < target.columns.size(); ++column)
      choice->addItem(columnCaption(target, column), static_cast<int>(column));
    // Entry 0 is 不导入, so table column c stands at c + 1: a match with column 2 selects entry 3. A
    // heading without a match stays on entry 0 and is not imported.
    if (matched[row]) choice->setCurrentIndex(static_cast<int>(*matched[row]) + 1);
    connect(choice, &QComboBox::activated, this, &frmImport::refreshPreview);
    // The grid takes over the box and deletes the one it replaces, so choices made for an earlier
    // table or file are lost here.
    gridMapping->setCellWidget(static_cast<int>(row), 1, choice);
  }
  refreshPreview();
}

void frmImport::refreshPreview() {
  const data::TableDefinition& target = table();
  QStringList headers;
  for (std::size_t column = 0; column < target.columns.size(); ++column)
    headers << columnCaption(target, column);
  gridPreview->setColumnCount(static_cast<int>(headers.size()));
  gridPreview->setHorizontalHeaderLabels(headers);
  // Dropping the rows discards their cells; otherwise a new row with fewer texts would leave old
  // ones standing beside its own.
  gridPreview->setRowCount(0);
  std::vector<std::vector<std::string>> rows;
  if (!path_.isEmpty()) {
    try {
      const BusyCursor busy;
      rows = import::PreviewRows(fileImport(), kPreviewRows);
    } catch (const std::exception& error) {
      // The error goes to the result label and rows stays empty, so the preview shows its titles
      // only.
      lblResult->setText(QString::fromUtf8(error.what()));
    }
  }
  gridPreview->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t row = 0; row < rows.size(); ++row)
    for (std::size_t column = 0; column < rows[row].size(); ++column)
      gridPreview->setItem(static_cast<int>(row), static_cast<int>(column),
                           cell(text(rows[row][column])));
  // The titles and values shown whole, a 13-digit student number among them.
  FitColumns(*gridPreview);
}

// The inputs must be off during a run because run() handles events in the middle of it: a click
// could otherwise start a second import or change the mapping under the first.
void frmImport::setRunning(bool running) {
  for (QWidget* input : std::initializer_list<QWidget*>{cmdChoose, comboSheet, comboTable,
                                                        gridMapping, cmdCheck, cmdImport})
    input->setEnabled(!running);
  cmdCancel->setEnabled(running);
  progressBar->setRange(0,
                        running ? 0 : 1);  // moving while it runs: the rows are not counted first
  progressBar->setValue(0);
}

void frmImport::run(bool dryRun) {
  if (path_.isEmpty()) {
    WarningBox(this, QStringLiteral("请先选择要导入的文件。"));
    return;
  }
  gridRefused->setRowCount(0);
  lblResult->clear();
  // Reset before the run, or an earlier cancellation would stop this one at its first progress
  // report.
  cancelRequested_ = false;
  setRunning(true);
  import::ImportReport report;
  bool failed = false;
  try {
    report = import::ImportFile(data::LoadConnectionValues(), fileImport(), dryRun,
                                [this](std::size_t rows) {
                                  lblResult->setText(QStringLiteral("已读取 %1 行…").arg(rows));
                                  // The event loop stands still while ImportFile() works, so
                                  // repaints and clicks, one on 取消 included, get through only
                                  // here. The flag is read afterwards, so a click just handled
                                  // counts at once.
                                  QApplication::processEvents();
                                  return !cancelRequested_;
                                });
  } catch (const data::DbError& error) {
    failed = true;
    ShowDbError(this, error, QStringLiteral("没有导入任何数据。"));
  } catch (const std::exception& error) {
    failed = true;
    WarningBox(this, QString::fromUtf8(error.what()) + QStringLiteral("\n没有导入任何数据。"));
  }
  // Both handlers continue to this point, so the inputs come back after an error as well.
  setRunning(false);
  // Removes the running row count that the callback left in the label.
  if (failed) return lblResult->clear();
  showRefused(report);
  std::size_t rows = 0;
  for (const auto& file : report.files) rows += file.rows;
  // The order of the cases matters. A cancelled run is reported as cancelled even if rows were
  // refused before, and refusals come ahead of the dry-run message: a check of 120 rows with 3
  // refusals reports the 3, not that 120 can be imported.
  if (report.cancelled)
    lblResult->setText(QStringLiteral("已取消，没有写入任何数据。"));
  else if (!report.refused.empty())
    lblResult->setText(
        QStringLiteral("有 %1 处被拒绝，没有写入任何数据。").arg(report.refused.size()));
  else if (dryRun)
    lblResult->setText(QStringLiteral("检查完毕：%1 行都可以导入。").arg(rows));
  else {
    lblResult->setText(QStringLiteral("已导入 %1 行。").arg(rows));
    InformationBox(this, QStringLiteral("已导入 %1 行。").arg(rows), kCaption);
  }
}

void frmImport::showRefused(const import::ImportReport& report) {
  gridRefused->setRowCount(static_cast<int>(report.refused.size()));
  for (std::size_t i = 0; i < report.refused.size(); ++i) {
    const auto& refused = report.refused[i];
    // A line of 0 marks a refusal that concerns the file as a whole; 7 shows as 第 7 行.
    const QString line =
        refused.line ? QStringLiteral("第 %1 行").arg(refused.line) : QStringLiteral("文件");
    gridRefused->setItem(static_cast<int>(i), 0, cell(line));
    gridRefused->setItem(static_cast<int>(i), 1, cell(text(refused.message)));
  }
}

}  // namespace velmora
