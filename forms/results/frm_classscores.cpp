/*
 * Takes the scores of one class through reading, editing, checking and saving. The three boxes
 * only form a key; a successful read keeps that key in shown, and a save works on shown and the
 * model's rows, so it is refused once the boxes name another sheet. A ScoreWrite names its student
 * by row index into the model's rows, so those rows must stay in place from checkedWrites until
 * SaveScores returns. After a save or a conflict the sheet is read again to bring the rows back in
 * step with the database.
 */
#include "frm_classscores.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "data/class_store.h"
#include "data/result_store.h"
#include "data/score_marks.h"
#include "forms/common/busy_cursor.h"
#include "forms/common/checks.h"
#include "forms/common/class_cascade.h"
#include "forms/common/combo_lists.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/fixed_lists.h"
#include "forms/common/lookups.h"
#include "forms/common/message_box.h"
#include "forms/common/text.h"
#include "score_sheet_model.h"
#include "score_sheet_view.h"

namespace velmora {

namespace {

const QString kCaption = QStringLiteral("按班级录入成绩");

// The fixed exam numbers, then the others stored, once each, sorted as text.
QStringList examNumbers(const QStringList& stored) {
  // With A and B fixed and B, D, C, C stored, the result is A, B, C, D: B is skipped as already
  // listed, and the second C goes before the sort.
  QStringList numbers = ExamNumbers();
  QStringList others;
  for (const QString& number : stored)
    if (IsFilled(number) && !numbers.contains(number)) others.append(number);
  others.removeDuplicates();
  std::sort(others.begin(), others.end());
  return numbers + others;
}

// A mark is no score and so never out of range.
bool outOfRange(const std::string& score) {
  if (data::IsScoreMark(score)) return false;
  const double value = QString::fromStdString(score).toDouble();
  return value < 0 || value > 100;
}

QString sheetTitle(const data::SheetKey& key) {
  // The three texts go into one arg call, which fills all places in a single pass, so a "%2"
  // inside an exam number is left as it is.
  return QStringLiteral("%1 %2 班 %3")
      .arg(QString::fromStdString(key.exam), QString::fromStdString(key.classNo),
           QString::fromStdString(key.course));
}

}  // namespace

frmClassScores::frmClassScores(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmClassScores"));
  setWindowTitle(kCaption);
  // An accepted close destroys the form together with its model and entries, so closeEvent is the
  // last chance to keep them.
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(FieldFont());

  Label1 = NewLabel(QStringLiteral("Label1"), QStringLiteral("考试编号："), this);
  comboExamNo = NewTypedComboBox(QStringLiteral("comboExamNo"), this);
  Label2 = NewLabel(QStringLiteral("Label2"), QStringLiteral("班号："), this);
  comboClassNo = NewTypedComboBox(QStringLiteral("comboClassNo"), this);
  Label3 = NewLabel(QStringLiteral("Label3"), QStringLiteral("课程名称："), this);
  comboCourse = NewTypedComboBox(QStringLiteral("comboCourse"), this);
  cmdLoad = NewPushButton(QStringLiteral("cmdLoad"), QStringLiteral("读取名单"), this);
  lblSheet = new QLabel(this);
  lblSheet->setObjectName(QStringLiteral("lblSheet"));
  model = new ScoreSheetModel(this);
  gridScores = new ScoreSheetView(model, this);
  gridScores->setObjectName(QStringLiteral("gridScores"));
  gridScores->setAccessibleName(kCaption);
  lblSummary = new QLabel(this);
  lblSummary->setObjectName(QStringLiteral("lblSummary"));
  cmdSave = NewPushButton(QStringLiteral("cmdSave"), QStringLiteral("保存成绩"), this);
  cmdExit = NewPushButton(QStringLiteral("cmdExit"), QStringLiteral("退出"), this);

  auto* fields = new QGridLayout;
  PlaceField(fields, 0, 0, Label1, comboExamNo);
  PlaceField(fields, 0, 1, Label2, comboClassNo);
  PlaceField(fields, 0, 2, Label3, comboCourse);
  fields->addWidget(cmdLoad, 0, 6);
  auto* column = new QVBoxLayout(this);
  column->addLayout(fields);
  column->addWidget(lblSheet);
  column->addWidget(gridScores, 1);
  column->addWidget(lblSummary);
  column->addLayout(CentredButtonRow({cmdSave, cmdExit}));

  // activated comes from the user's own choice and not from setting the box in code, so filling
  // the class list below reads no courses.
  connect(comboClassNo, &QComboBox::activated, this, &frmClassScores::onComboClassNoActivated);
  // A class number typed as it stands in the list counts as picked once the box is left.
  connect(comboClassNo->lineEdit(), &QLineEdit::editingFinished, this,
          &frmClassScores::onComboClassNoLeft);
  connect(cmdLoad, &QPushButton::clicked, this, &frmClassScores::onCmdLoadClicked);
  connect(cmdSave, &QPushButton::clicked, this, &frmClassScores::onCmdSaveClicked);
  connect(cmdExit, &QPushButton::clicked, this, &frmClassScores::onCmdExitClicked);

  if (const auto stored = ColumnTexts(this, data::kExamNumbers, {}, std::size_t{0}))
    AppendItems(comboExamNo, examNumbers(*stored));
  if (const auto classes =
          ColumnTexts(this, data::ClassStore().AllRows(), {}, std::string_view("class_No")))
    AppendItems(comboClassNo, *classes);
}

void frmClassScores::onComboClassNoActivated(int index) {
  listCourses(comboClassNo->itemText(index));
}

void frmClassScores::onComboClassNoLeft() {
  // editingFinished also arrives when the box is left unchanged. Comparing with coursesListed
  // avoids a second read then, which would empty the course list under a course already chosen.
  // findText wants an exact match by default, so "7" does not pick a listed "07".
  const QString typed = comboClassNo->currentText();
  if (typed != coursesListed && comboClassNo->findText(typed) >= 0) listCourses(typed);
}

void frmClassScores::listCourses(const QString& classNo) {
  const auto courses = PlanCourses(this, classNo.toStdString());
  // On failure the former list and coursesListed both stay, so the two still agree and leaving the
  // box with this class typed tries again.
  if (!courses) return;
  ClearList(comboCourse);
  AppendItems(comboCourse, *courses);
  coursesListed = classNo;
}

void frmClassScores::onCmdLoadClicked() {
  // The filled-in checks run first, so the user is not asked to give up entries for a sheet that
  // could not be named anyway.
  if (!RunChecks(this, {RequireFilled(comboExamNo, QStringLiteral("请输入考试编号！")),
                        RequireFilled(comboClassNo, QStringLiteral("请选择班号！")),
                        RequireFilled(comboCourse, QStringLiteral("请选择课程！"))}) ||
      !changesMayGo())
    return;
  if (read(boxesKey())) gridScores->setFocus();
}

data::SheetKey frmClassScores::boxesKey() const {
  // Both the key that is read and the key compared at the save come through here, so a blank added
  // after a class number does not count as another class.
  const auto trimmed = [](QComboBox* box) { return TrimBlanks(box->currentText()).toStdString(); };
  return {trimmed(comboExamNo), trimmed(comboClassNo), trimmed(comboCourse)};
}

bool frmClassScores::read(const data::SheetKey& key) {
  std::vector<data::SheetRow> rows;
  // Nothing in the form changes until ReadSheet has returned: a failed read leaves the former
  // rows, their entries and shown as they were. The busy cursor lives inside the try block, so it
  // is gone before the error box opens.
  try {
    const BusyCursor busy(this);
    rows = data::ReadSheet(key);
  } catch (const data::DbError& error) {
    ShowDbError(this, error);
    return false;
  }
  model->setRows(std::move(rows));
  gridScores->fitColumns();
  shown = key;
  lblSheet->setText(sheetTitle(key));
  showSummary();
  gridScores->goToScore(0);
  return true;
}

void frmClassScores::showSummary() {
  if (model->rowCount() == 0) {
    lblSummary->setText(QStringLiteral("该班没有学生。"));
    return;
  }
  QString summary = QStringLiteral("共 %1 名学生，已有 %2 个成绩。")
                        .arg(model->rowCount())
                        .arg(model->studentsScored());
  if (const int duplicates = model->studentsWithDuplicates())
    summary += QStringLiteral("其中 %1 人有重复成绩，请在“修改成绩信息”中处理。").arg(duplicates);
  lblSummary->setText(summary);
}

// An empty vector and std::nullopt mean different things to the caller: empty says that no changed
// row needs storing, std::nullopt that a refusal was already shown and the save must stop without
// another message.
std::optional<std::vector<data::ScoreWrite>> frmClassScores::checkedWrites() {
  std::vector<data::ScoreWrite> writes;
  const std::vector<data::SheetRow>& rows = model->sheetRows();
  for (int row = 0; row < model->rowCount(); ++row) {
    if (!model->changed(row)) continue;
    const QString score = TrimBlanks(model->entry(row));
    const QString student = QString::fromStdString(rows[row].studentId);
    const data::StoredScore& stored = rows[row].stored;
    if (score.isEmpty()) {
      // Typed into an empty cell and emptied again: nothing to store.
      if (stored.count == 0) continue;
      showCell(row);
      WarningBox(
          this,
          QStringLiteral("学号 %1 的成绩不能清空，删除成绩请用“修改成绩信息”。").arg(student));
      return std::nullopt;
    }
    // The add form's test, which takes the score trimmed of blanks.
    if (!data::IsScoreEntry(score.toStdString())) {
      showCell(row);
      WarningBox(this, QStringLiteral("学号 %1 的成绩请输入数字！").arg(student));
      return std::nullopt;
    }
    // The comparison is of text after trimming: with "85" stored, an entry of " 85 " is skipped,
    // while "85.0" counts as a new score. When stored.first holds nothing there is no text to
    // compare, and the entry is written.
    if (stored.first && score.toStdString() == *stored.first) continue;
    // The row index goes with the score, because skipped rows make a position in writes differ
    // from the row in the sheet.
    writes.push_back({static_cast<std::size_t>(row), score.toStdString()});
  }
  return writes;
}

void frmClassScores::onCmdSaveClicked() {
  // Testing shown here is also what allows it to be dereferenced in the rest of the method.
  if (!shown || !model->hasChanges()) {
    InformationBox(this, QStringLiteral("没有需要保存的成绩。"), kCaption);
    return;
  }
  // The entries belong to the sheet read, not to what the boxes show now.
  if (boxesKey() != *shown) {
    WarningBox(this, QStringLiteral("考试、班级或课程已改变，请重新读取名单。"));
    return;
  }
  const auto writes = checkedWrites();
  if (!writes) return;
  // The model can report changes and still leave nothing to write, for example when an entry was
  // typed into an empty cell and emptied again.
  if (writes->empty()) {
    InformationBox(this, QStringLiteral("没有需要保存的成绩。"), kCaption);
    return;
  }
  if (!outsideRangeConfirmed(*writes)) return;

  const data::SheetKey key = *shown;
  data::SaveOutcome outcome;
  try {
    // The save may wait for another user's lock for as long as the data source allows.
    const BusyCursor busy(this);
    outcome = data::SaveScores(key, model->sheetRows(), *writes);
  } catch (const data::DbError& error) {
    ShowDbError(this, error, QStringLiteral("没有保存任何成绩。"));
    return;
  }
  if (outcome.conflict) {
    const std::vector<data::SheetRow>& rows = model->sheetRows();
    // conflict is a position in writes, not a row: with writes for rows 2, 5 and 9, a conflict of
    // 1 leads to row 5. The student number is copied now, before reread replaces the rows it is
    // looked up in.
    QString student = QString::fromStdString(rows[(*writes)[*outcome.conflict].row].studentId);
    std::vector<data::SheetRow> now;
    try {
      const BusyCursor busy(this);
      now = data::ReadSheet(key);
    } catch (const data::DbError& error) {
      ShowDbError(this, error, QStringLiteral("没有保存任何成绩。"));
      return;
    }
    // The fresh sheet may hold its students at other positions, so a row returned by reread is
    // looked up in the new rows. If it returns none, the message keeps the student found above.
    if (const auto first = model->reread(std::move(now))) {
      student = QString::fromStdString(model->sheetRows()[*first].studentId);
      gridScores->goToScore(*first);
    }
    showSummary();
    WarningBox(this,
               QStringLiteral("学号 %1 的成绩已被其他用户修改，没有保存任何成绩；已重新读取。")
                   .arg(student));
    return;
  }
  InformationBox(this, QStringLiteral("已保存 %1 个成绩。").arg(outcome.written), kCaption);
  // read moves to the first row, so the user's row is noted beforehand and returned to at the end.
  const int current = gridScores->currentIndex().row();
  // The model is told of the stored scores before the sheet is read again, because that read can
  // fail and leave the present rows on show.
  model->saved(*writes);
  read(key);
  gridScores->goToScore(current);
}

bool frmClassScores::outsideRangeConfirmed(const std::vector<data::ScoreWrite>& writes) {
  const auto outside = [](const data::ScoreWrite& write) { return outOfRange(write.score); };
  // For writes of 95, 120, 60 and -3, first is the 120: its cell is shown, and the message counts
  // two, starting at first since nothing before it is outside. Without such a score no question is
  // asked.
  const auto first = std::find_if(writes.begin(), writes.end(), outside);
  if (first == writes.end()) return true;
  const int row = static_cast<int>(first->row);
  showCell(row);
  return ConfirmBoxCancelDefault(
      this,
      QStringLiteral("学号 %1 的成绩 %2 不在 0～100 之间（共 %3 个），确定保存吗？")
          .arg(QString::fromStdString(model->sheetRows()[row].studentId),
               QString::fromStdString(first->score))
          .arg(std::count_if(first, writes.end(), outside)),
      kCaption);
}

void frmClassScores::showCell(int row) {
  gridScores->goToScore(row);
  gridScores->setFocus();
}

bool frmClassScores::changesMayGo() {
  // Reading another sheet and closing the form both ask here, and the question appears only when
  // the model holds changes.
  return !model->hasChanges() ||
         ConfirmBoxCancelDefault(this, QStringLiteral("有未保存的成绩，确定放弃吗？"), kCaption);
}

// close() goes through closeEvent, so this button asks the same question as closing the window
// itself.
void frmClassScores::onCmdExitClicked() { close(); }

void frmClassScores::closeEvent(QCloseEvent* event) {
  if (changesMayGo()) {
    event->accept();
  } else {
    // An ignored event keeps the window open, and with it the form that would otherwise be
    // deleted.
    event->ignore();
  }
}

}  // namespace velmora
