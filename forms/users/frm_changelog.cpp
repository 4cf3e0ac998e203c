/*
 * Builds a window that searches recorded changes and can undo one of them. A search copies the
 * ticked boxes into a local criteria object, which becomes criteria_ once the checks pass;
 * showChanges then reads the log with it and fills both the grid and changes_. An undo finds the
 * selected grid row in changes_, asks for confirmation, hands the change to the data layer and,
 * when it is done, runs showChanges again. The grid and changes_ must always come from the same
 * read, because a grid row is turned into an index of changes_.
 */
#include "frm_changelog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/change_log.h"
#include "data/record_rules.h"
#include "forms/common/busy_cursor.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/message_box.h"
#include "forms/common/result_grid.h"
#include "forms/common/text.h"
#include "forms/common/window_fit.h"

namespace velmora {

namespace {

const QString kCaption = QStringLiteral("修改记录");

// Pairs a stored table name with the UTF-8 text shown for it.
struct TableName {
  const char* table;
  const char* name;
};

// The combo offers the six tables; the roles' changes are named too.
constexpr TableName kTableNames[] = {
    {"user_Info", "用户"},     {"student_Info", "学生"},         {"class_Info", "班级"},
    {"course_Info", "课程"},   {"gradecourse_Info", "年级课程"}, {"result_Info", "成绩"},
    {"user_Role", "用户权限"},
};
// The combo takes the first six entries of kTableNames, so a table to be offered has to stand
// before user_Role, which only serves to name rows in the grid.
constexpr int kComboTables = 6;

// The match is exact; a table that is not listed is shown under its stored name.
QString tableName(const std::string& table) {
  for (const TableName& entry : kTableNames)
    if (table == entry.table) return QString::fromUtf8(entry.name);
  return QString::fromStdString(table);
}

// One line of the grid per change: its columns joined.
std::string oneLine(const std::string& values) {
  std::string line;
  // "a\nb" becomes "a；b". Going byte by byte is fine for UTF-8, whose multi-byte characters never
  // contain the byte of a line break.
  for (char c : values) line += c == '\n' ? std::string("；") : std::string(1, c);
  return line;
}

// The fields are numbered 0 to 6 in title order. showChanges builds its rows in this order, and
// kValueColumns points into it by number, so the three change together.
std::vector<ResultGridModel::Column> gridColumns() {
  std::vector<ResultGridModel::Column> columns;
  std::size_t field = 0;
  for (const char* title : {"时间", "用户", "表", "记录", "操作", "原值", "新值"})
    columns.push_back({QString::fromUtf8(title), field++});
  return columns;
}

// 原值 and 新值: a record's columns joined, the texts the log is read for.
const std::vector<int> kValueColumns = {5, 6};

// Starts at today, so ticking the date box without touching either field asks for today's changes.
QDateEdit* dateEdit(const QString& name, QWidget* parent) {
  auto* edit = new QDateEdit(QDate::currentDate(), parent);
  edit->setObjectName(name);
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  return edit;
}

// What refuses an undo that would store a key twice: the add form's own message.
QString keyTakenMessage(const std::string& table) {
  // The first Unique rule supplies the message. A table without rules, or with none that tests
  // Unique, gets the user name message below.
  if (const data::RecordRules* rules = data::AddFormRulesFor(table))
    for (const data::RecordRule& rule : rules->checks)
      if (rule.test == data::RuleTest::Unique) return QString::fromUtf8(rule.message);
  return QStringLiteral("用户已经存在，请重新输入用户名！");
}

}  // namespace

frmChangeLog::frmChangeLog(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmChangeLog"));
  setWindowTitle(kCaption);
  // Qt deletes the object once close() is accepted, so the window has to be created with new and
  // must not be used after it is closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(FieldFont());

  gridLog = new ResultGrid(gridColumns(), this);
  gridLog->setObjectName(QStringLiteral("gridLog"));
  gridLog->setPrintHeading(kCaption, {});
  gridLog->setLongTextColumns(kValueColumns);
  lblRecordCount = NewLabel(QStringLiteral("lblRecordCount"), QString(), this);

  Frame1 = new QGroupBox(QStringLiteral("查询"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  const char* captions[] = {"按日期：", "按用户：", "按表：", "按关键字："};
  // The index is the criterion: 0 dates, 1 user, 2 table, 3 keyword. readCriteria uses the same
  // numbers, and captions needs one text per box.
  for (std::size_t i = 0; i < Check1.size(); ++i) {
    Check1[i] = new QCheckBox(QString::fromUtf8(captions[i]), Frame1);
    Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
  }
  dtpFrom = dateEdit(QStringLiteral("dtpFrom"), Frame1);
  dtpTo = dateEdit(QStringLiteral("dtpTo"), Frame1);
  auto* lblTo = NewLabel(QStringLiteral("lblTo"), QStringLiteral("至"), Frame1);
  lblTo->setBuddy(dtpTo);
  comboUser = NewTypedComboBox(QStringLiteral("comboUser"), Frame1);
  comboTable = new QComboBox(Frame1);
  comboTable->setObjectName(QStringLiteral("comboTable"));
  // The item shows the Chinese name and carries the stored one as its data: 学生 carries
  // student_Info, which is what readCriteria passes on.
  for (int i = 0; i < kComboTables; ++i)
    comboTable->addItem(QString::fromUtf8(kTableNames[i].name), QString(kTableNames[i].table));
  txtKeyword = NewLineEdit(QStringLiteral("txtKeyword"), Frame1);
  // A check box cannot be a label's buddy; its caption names the field beside it.
  dtpFrom->setAccessibleName(Check1[0]->text());
  comboUser->setAccessibleName(Check1[1]->text());
  comboTable->setAccessibleName(Check1[2]->text());
  txtKeyword->setAccessibleName(Check1[3]->text());

  auto* criteria = new QGridLayout;
  criteria->addWidget(Check1[0], 0, 0);
  auto* dates = new QHBoxLayout;
  dates->addWidget(dtpFrom);
  dates->addWidget(lblTo);
  dates->addWidget(dtpTo);
  criteria->addLayout(dates, 0, 1);
  criteria->addWidget(Check1[1], 0, 2);
  criteria->addWidget(comboUser, 0, 3);
  criteria->addWidget(Check1[2], 1, 0);
  criteria->addWidget(comboTable, 1, 1);
  criteria->addWidget(Check1[3], 1, 2);
  criteria->addWidget(txtKeyword, 1, 3);
  // Column 4 holds no widget and takes the spare width, which keeps the fields together.
  criteria->setColumnStretch(4, 1);

  cmdInquire = NewPushButton(QStringLiteral("cmdInquire"), QStringLiteral("查询"), Frame1);
  cmdUndo = NewPushButton(QStringLiteral("cmdUndo"), QStringLiteral("撤销这次修改"), Frame1);
  cmdExit = NewPushButton(QStringLiteral("cmdExit"), QStringLiteral("退出查询"), Frame1);
  auto* frameColumn = new QVBoxLayout(Frame1);
  frameColumn->addLayout(criteria);
  frameColumn->addLayout(CentredButtonRow({cmdInquire, cmdUndo, cmdExit}));

  // Each check box, then the fields it ticks, then the buttons.
  QWidget* order[] = {gridLog,    Check1[0], dtpFrom,    dtpTo,     Check1[1],
                      comboUser,  Check1[2], comboTable, Check1[3], txtKeyword,
                      cmdInquire, cmdUndo,   cmdExit};
  // Each call links one pair of neighbours, so the loop starts at 1 and the 13 widgets need 12
  // calls.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  auto* column = new QVBoxLayout(this);
  column->addWidget(gridLog, 1);
  column->addWidget(lblRecordCount);
  column->addWidget(Frame1);

  // A failed read is reported and construction goes on, so the buttons are still connected and the
  // other criteria can be used.
  try {
    for (const std::string& user : data::LoggedUsers())
      comboUser->addItem(QString::fromStdString(user));
    // Qt selects the first item added to an empty combo; -1 undoes that, so no user is
    // preselected.
    comboUser->setCurrentIndex(-1);
  } catch (const data::DbError& error) {
    ShowDbError(this, error);
  }

  connect(cmdInquire, &QPushButton::clicked, this, &frmChangeLog::onInquire);
  connect(cmdUndo, &QPushButton::clicked, this, &frmChangeLog::onUndo);
  connect(cmdExit, &QPushButton::clicked, this, &frmChangeLog::onExit);
}

// Begins with empty criteria and fills in the ticked ones. It returns false after a warning, with
// the focus on the field to correct; the object may then be partly filled and must not be used.
bool frmChangeLog::readCriteria(data::ChangeCriteria& criteria) {
  criteria = {};
  if (Check1[0]->isChecked()) {
    // Equal dates pass and ask for a single day.
    if (dtpFrom->date() > dtpTo->date()) {
      WarningBox(this, QStringLiteral("起始日期不能晚于截止日期！"));
      dtpFrom->setFocus();
      return false;
    }
    criteria.from = dtpFrom->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    criteria.to = dtpTo->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  }
  if (Check1[1]->isChecked()) {
    if (!IsFilled(comboUser->currentText())) {
      WarningBox(this, QStringLiteral("用户不能为空"));
      comboUser->setFocus();
      return false;
    }
    criteria.user = TrimBlanks(comboUser->currentText()).toStdString();
  }
  if (Check1[2]->isChecked()) criteria.table = comboTable->currentData().toString().toStdString();
  if (Check1[3]->isChecked()) {
    // Unlike the user, the keyword is not trimmed: a single blank counts as filled and is passed
    // on as typed.
    if (txtKeyword->text().isEmpty()) {
      WarningBox(this, QStringLiteral("关键字不能为空"));
      txtKeyword->setFocus();
      return false;
    }
    criteria.keyword = txtKeyword->text().toStdString();
  }
  return true;
}

void frmChangeLog::onInquire() {
  // Reading into a local leaves criteria_ alone when a check fails, so a later undo still lists by
  // the last accepted criteria.
  data::ChangeCriteria criteria;
  if (!readCriteria(criteria)) return;
  criteria_ = criteria;
  showChanges();
}

void frmChangeLog::showChanges() {
  const BusyCursor busy(this);
  std::vector<data::LoggedChange> changes;
  try {
    // If this throws, the grid, changes_ and the count are all untouched and still belong
    // together.
    changes = data::ReadChanges(criteria_);
  } catch (const data::DbError& error) {
    ShowDbError(this, error);
    return;
  }
  std::vector<std::vector<std::string>> rows;
  rows.reserve(changes.size());
  // Only the grid's texts are renamed and joined; changes_ keeps the records as read, and those
  // are what onUndo passes on.
  for (const data::LoggedChange& change : changes)
    rows.push_back({change.at, change.user, tableName(change.table).toStdString(), change.rowKey,
                    change.action, oneLine(change.oldValues), oneLine(change.newValues)});
  std::vector<std::string> titles;
  for (const auto& column : gridColumns()) titles.push_back(column.title.toStdString());
  gridLog->showTexts(titles, rows);
  // Kept in the order the rows were given to the grid, as selectedChange needs. The count below
  // has to come from changes_, since the local vector has been moved from.
  changes_ = std::move(changes);
  lblRecordCount->setText(QStringLiteral("共 %1 条记录").arg(changes_.size()));
  // Room for the columns the changes widened, as far as the work area allows.
  FitIntoWorkArea(this, true);
}

// Gives nullptr when nothing or the title row is selected. The pointer leads into changes_ and is
// invalid once showChanges replaces that vector.
const data::LoggedChange* frmChangeLog::selectedChange() const {
  const int shown = gridLog->currentIndex().row() - 1;  // the titles are the first row
  if (!gridLog->currentIndex().isValid() || shown < 0 ||
      shown >= gridLog->resultModel().resultRows())
    return nullptr;
  // The row on screen is first translated to its place in the result. Grid row 3 is shown row 2;
  // if the model answers 5 for it, the change is changes_[5]. at() throws on an index past the
  // end.
  return &changes_.at(static_cast<std::size_t>(gridLog->resultModel().resultRowShownAt(shown)));
}

void frmChangeLog::onUndo() {
  const data::LoggedChange* selected = selectedChange();
  if (!selected) {
    WarningBox(this, QStringLiteral("请先选择一条修改记录。"));
    return;
  }
  // A copy, so that nothing below depends on changes_, which showChanges replaces.
  const data::LoggedChange change = *selected;
  // Tested before the question, so nobody confirms an undo that cannot be tried. UndoChange may
  // still answer NotUndoable, which gets the same text.
  if (change.action != data::action::kAdd && change.action != data::action::kEdit &&
      change.action != data::action::kDelete) {
    WarningBox(this, QStringLiteral("这类修改不能在这里撤销。"));
    return;
  }
  if (!ConfirmBoxCancelDefault(this, QStringLiteral("确定撤销这次修改吗？"), kCaption)) return;
  data::UndoOutcome outcome;
  try {
    // Destroyed on leaving the try block, also by an exception, and so before the boxes below
    // open.
    const BusyCursor busy(this);
    outcome = data::UndoChange(change);
  } catch (const data::DbError& error) {
    ShowDbError(this, error, QStringLiteral("记录没有改变。"));
    return;
  }
  switch (outcome) {
    case data::UndoOutcome::Undone:
      InformationBox(this, QStringLiteral("已撤销这次修改。"), kCaption);
      // Lists again by criteria_, not by the boxes, which may have been altered since the search.
      // The other outcomes leave the list as it is.
      showChanges();
      return;
    case data::UndoOutcome::NotUndoable:
      WarningBox(this, QStringLiteral("这类修改不能在这里撤销。"));
      return;
    case data::UndoOutcome::ChangedSince:
      WarningBox(this, QStringLiteral("这条记录之后又被修改过，不能撤销。"));
      return;
    case data::UndoOutcome::KeyTaken:
      WarningBox(this, keyTakenMessage(change.table));
      return;
  }
}

void frmChangeLog::onExit() { close(); }

}  // namespace velmora
