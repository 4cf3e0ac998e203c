/*
 * Turns the stored results of one exam into a class table, grade statistics or printed report
 * cards. The three report buttons follow one path: checked refuses incomplete boxes, a read method
 * fetches and computes the figures, and the grid, its print heading and the summary line are then
 * set together. readClass serves both the class table and the cards, so the cards carry the
 * figures shown in the grid. The read methods show database errors themselves and return
 * std::nullopt, on which the click handlers just stop.
 */
#include "frm_scorestats.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "data/class_store.h"
#include "data/connection_setting.h"
#include "data/grade_read.h"
#include "data/result_store.h"
#include "forms/common/checks.h"
#include "forms/common/combo_lists.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/fixed_lists.h"
#include "forms/common/message_box.h"
#include "forms/common/print_preview.h"
#include "forms/common/result_grid.h"
#include "forms/common/text.h"
#include "report_cards.h"
#include "score_tables.h"

namespace velmora {

namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr int kHighestLine = 1000;
constexpr qreal kCardMarginMm = 15;
constexpr QSize kTableRoom(900, 560);

// Every row of `records`, each column's text (NULL as the empty text). Throws DbError.
Rows rowsOf(data::RecordSet& records) {
  // This uses the record set up: it is walked once to its end and then closed. Each field's view
  // is copied into a string before MoveNext, so the rows do not depend on the record set
  // afterwards.
  Rows rows;
  rows.reserve(records.RecordCount());
  for (; !records.Eof(); records.MoveNext()) {
    std::vector<std::string> row;
    row.reserve(records.FieldCount());
    for (std::size_t c = 0; c < records.FieldCount(); ++c)
      row.emplace_back(records.Fields(c).View().value_or(std::string_view()));
    rows.push_back(std::move(row));
  }
  records.Close();
  return rows;
}

// The rows of each query, all read on one connection; nullopt after showing why they
// could not be read.
std::optional<std::vector<Rows>> readAll(QWidget* parent,
                                         const std::vector<data::QueryStatement>& statements) {
  auto opened = OpenAllOrWarn(parent, statements);
  // An empty vector stands for a failure OpenAllOrWarn has already shown. Callers must therefore
  // pass at least one statement, or they get std::nullopt without that meaning.
  if (opened.empty()) return std::nullopt;
  std::vector<Rows> results;
  // Fetching can fail after every query has opened, hence the second error path. The result is all
  // or nothing: if the second query fails, the rows of the first are dropped too.
  try {
    for (auto& records : opened) results.push_back(rowsOf(*records));
  } catch (const data::DbError& error) {
    ShowDbError(parent, error);
    return std::nullopt;
  }
  return results;
}

std::optional<Rows> readRows(QWidget* parent, const std::string& statement,
                             const std::vector<std::string>& params) {
  // One statement goes in, so the rows wanted are the single entry at the front, moved out rather
  // than copied.
  auto results = readAll(parent, {{statement, params}});
  if (!results) return std::nullopt;
  return std::move(results->front());
}

std::vector<std::string> firstColumn(const Rows& rows) {
  std::vector<std::string> column;
  column.reserve(rows.size());
  // Each row needs at least one column for front() to be valid; no rows at all simply give an
  // empty column.
  for (const auto& row : rows) column.push_back(row.front());
  return column;
}

// The name the cards are headed with; none when the configuration file names no school
// (it was read once already, at the login).
QString schoolName() {
  // A configuration that cannot be read is not reported here: the name is left empty and the cards
  // can still be printed.
  try {
    return QString::fromStdString(data::LoadConnectionValues().schoolName).trimmed();
  } catch (const data::DbError&) {
    return {};
  }
}

QSpinBox* newLineBox(const QString& objectName, int value, const QString& caption,
                     QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(objectName);
  // The range comes before the value, since a spin box forces a value into the range in force,
  // which is 0 to 99 until it is set.
  box->setRange(0, kHighestLine);
  box->setValue(value);
  // Its own line edit is what a screen reader lands on.
  box->findChild<QLineEdit*>()->setAccessibleName(caption);
  return box;
}

}  // namespace

frmScoreStats::frmScoreStats(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmScoreStats"));
  setWindowTitle(QStringLiteral("成绩统计"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(FieldFont());

  comboExamNo = NewTypedComboBox(QStringLiteral("comboExamNo"), this);
  comboGrade = new QComboBox(this);
  comboGrade->setObjectName(QStringLiteral("comboGrade"));
  comboClassNo = NewTypedComboBox(QStringLiteral("comboClassNo"), this);
  spinPass = newLineBox(QStringLiteral("spinPass"), 60, QStringLiteral("及格线："), this);
  spinGood = newLineBox(QStringLiteral("spinGood"), 85, QStringLiteral("优秀线："), this);
  auto* fields = new QGridLayout;
  PlaceField(fields, 0, 0, NewLabel(QStringLiteral("Label1"), QStringLiteral("考试编号："), this),
             comboExamNo);
  PlaceField(fields, 0, 1, NewLabel(QStringLiteral("Label2"), QStringLiteral("年级："), this),
             comboGrade);
  PlaceField(fields, 0, 2, NewLabel(QStringLiteral("Label3"), QStringLiteral("班号："), this),
             comboClassNo);
  PlaceField(fields, 1, 0, NewLabel(QStringLiteral("Label4"), QStringLiteral("及格线："), this),
             spinPass);
  PlaceField(fields, 1, 1, NewLabel(QStringLiteral("Label5"), QStringLiteral("优秀线："), this),
             spinGood);
  // The column after the three pairs of label and box takes the spare width, so the boxes do not
  // spread when the window is widened.
  fields->setColumnStretch(6, 1);

  cmdClassTable =
      NewPushButton(QStringLiteral("cmdClassTable"), QStringLiteral("班级成绩总表"), this);
  cmdGradeStats = NewPushButton(QStringLiteral("cmdGradeStats"), QStringLiteral("年级统计"), this);
  cmdReportCards =
      NewPushButton(QStringLiteral("cmdReportCards"), QStringLiteral("打印成绩单"), this);
  cmdExit = NewPushButton(QStringLiteral("cmdExit"), QStringLiteral("退出"), this);
  gridStats = new ResultGrid({}, this);
  gridStats->setObjectName(QStringLiteral("gridStats"));
  gridStats->setPrintHeading(windowTitle(), {});
  lblSummary = new QLabel(this);
  lblSummary->setObjectName(QStringLiteral("lblSummary"));

  auto* column = new QVBoxLayout(this);
  column->addLayout(fields);
  column->addLayout(CentredButtonRow({cmdClassTable, cmdGradeStats, cmdReportCards, cmdExit}));
  column->addWidget(gridStats, 1);
  column->addWidget(lblSummary);

  connect(comboGrade, &QComboBox::activated, this, &frmScoreStats::onGradePicked);
  connect(cmdClassTable, &QPushButton::clicked, this, &frmScoreStats::onClassTableClicked);
  connect(cmdGradeStats, &QPushButton::clicked, this, &frmScoreStats::onGradeStatsClicked);
  connect(cmdReportCards, &QPushButton::clicked, this, &frmScoreStats::onReportCardsClicked);
  connect(cmdExit, &QPushButton::clicked, this, &frmScoreStats::onExitClicked);

  comboGrade->addItems(Grades());
  // Adding items to an empty combo box makes the first one current. Without this reset a grade
  // would show while its class list was still empty, and the check for a missing grade would never
  // fire.
  comboGrade->setCurrentIndex(-1);
  QStringList exams = ExamNumbers();
  // Only the additional numbers depend on this query; when it fails, the fixed ones are still
  // offered. The additional ones are sorted among themselves and follow the fixed ones.
  if (const auto stored = readRows(this, data::kExamNumbers, {})) {
    std::vector<std::string> others;
    for (const std::string& exam : firstColumn(*stored))
      if (IsFilled(QString::fromStdString(exam)) && !exams.contains(QString::fromStdString(exam)))
        others.push_back(exam);
    std::sort(others.begin(), others.end());
    for (const std::string& exam : others) exams.append(QString::fromStdString(exam));
  }
  AppendItems(comboExamNo, exams);
}

// The larger value counts in each direction: a layout asking for 700 by 600 gets 900 by 600.
QSize frmScoreStats::sizeHint() const { return QWidget::sizeHint().expandedTo(kTableRoom); }

void frmScoreStats::onGradePicked() {
  // The list is emptied before the query, so a failed read leaves no classes of the grade chosen
  // before.
  ClearList(comboClassNo);
  if (const auto classes =
          readRows(this, data::kClassesOfGrade, {comboGrade->currentText().toStdString()})) {
    QStringList items;
    for (const std::string& classNo : firstColumn(*classes))
      items.append(QString::fromStdString(classNo));
    AppendItems(comboClassNo, items);
  }
}

bool frmScoreStats::checked(bool needsClass) {
  // Each condition is true when the entry is to be refused. The class reports ask for a class and
  // the statistics for a grade, never both, because readClass finds the grade from the class.
  std::vector<Check> checks = {{[this] { return !IsFilled(comboExamNo->currentText()); },
                                QStringLiteral("请输入考试编号！")}};
  if (needsClass)
    checks.push_back({[this] { return !IsFilled(comboClassNo->currentText()); },
                      QStringLiteral("请选择班号！")});
  else
    checks.push_back(
        {[this] { return !IsFilled(comboGrade->currentText()); }, QStringLiteral("请选择年级！")});
  // Equal lines are allowed: 60 and 60 pass, 86 against 85 is refused.
  checks.push_back({[this] { return spinPass->value() > spinGood->value(); },
                    QStringLiteral("及格线不能高于优秀线！")});
  return RunChecks(this, checks);
}

// These boxes can be typed into, so blanks are trimmed. The grade is used as it stands, as its box
// offers only the fixed list.
QString frmScoreStats::examNo() const { return TrimBlanks(comboExamNo->currentText()); }
QString frmScoreStats::classNo() const { return TrimBlanks(comboClassNo->currentText()); }

data::ScoreLines frmScoreStats::lines() const { return {spinPass->value(), spinGood->value()}; }

std::optional<frmScoreStats::ClassResult> frmScoreStats::readClass() {
  const std::string exam = examNo().toStdString(), classText = classNo().toStdString();
  try {
    // The results of the students the class list holds, whatever class a result names:
    // the score sheet enters them so, and a class's figures are its list's.
    const data::ClassRead read = data::ReadClassScores(exam, classText);
    // A class without results clears the grid, so an earlier table does not stay under the new
    // choice. A database error, by contrast, leaves the grid as it was.
    if (read.scores.results.empty()) {
      showNoResult();
      return std::nullopt;
    }
    data::ClassTable table = data::BuildClassTable(read.scores, lines());
    // Without about the grade is unknown, so the table goes out without ranks in the grade, and
    // grade and director are empty in the headings.
    if (!read.about) return ClassResult{std::move(table), QString(), QString()};
    // The rank in the grade, among the students of every class of the class's grade.
    data::AddGradeRanks(table, data::ReadGradeRanks(exam, read.about->grade));
    return ClassResult{std::move(table), QString::fromStdString(read.about->grade),
                       QString::fromStdString(read.about->director)};
  } catch (const data::DbError& error) {
    ShowDbError(this, error);
    return std::nullopt;
  }
}

void frmScoreStats::showClassTable(const ClassResult& result) {
  using Kind = ResultGridModel::Kind;
  // 学号, 姓名, then every column a figure; the five rows of figures stay last.
  const std::vector<std::string> titles = ClassTableTitles(result.table);
  // The number of columns follows the table, so the kinds are sized from the titles: nine titles
  // give nine kinds, all figures until the first two are replaced. The two lines below rely on
  // there being at least two titles.
  std::vector<Kind> kinds(titles.size(), Kind::Number);
  kinds[0] = Kind::Identifier;
  kinds[1] = Kind::Text;
  gridStats->showTexts(titles, ClassTableRows(result.table), kinds, kClassSummaryRows);
  // The heading takes exam, class and lines from the boxes, not from the result, so this must run
  // in the same click as the read that used them.
  gridStats->setPrintHeading(QStringLiteral("%1 %2班成绩总表").arg(examNo(), classNo()),
                             QStringLiteral("年级：%1    班主任：%2    及格线：%3    优秀线：%4")
                                 .arg(result.grade, result.director)
                                 .arg(spinPass->value())
                                 .arg(spinGood->value()));
  lblSummary->setText(LeftOutText(result.table.leftOut));
}

void frmScoreStats::showNoResult() {
  // Titles, rows and print heading are reset together, so a printout of the empty grid does not
  // carry the heading of an earlier table.
  gridStats->showTexts({}, {});
  gridStats->setPrintHeading(windowTitle(), {});
  lblSummary->setText(QStringLiteral("没有找到成绩。"));
}

void frmScoreStats::onClassTableClicked() {
  if (!checked(true)) return;
  if (const auto result = readClass()) showClassTable(*result);
}

std::optional<data::GradeFigures> frmScoreStats::readGrade(const std::string& exam,
                                                           const std::string& grade) {
  try {
    return data::ReadGradeFigures(exam, grade, lines());
  } catch (const data::DbError& error) {
    ShowDbError(this, error);
    return std::nullopt;
  }
}

void frmScoreStats::onGradeStatsClicked() {
  if (!checked(false)) return;
  const auto figures = readGrade(examNo().toStdString(), comboGrade->currentText().toStdString());
  if (!figures) return;
  // The kinds given to the grid below match GradeTableTitles by position, so a column added there
  // needs its kind here as well.
  const data::GradeTable table = figures->table();
  if (!table.anyResult) {
    showNoResult();
    return;
  }
  using Kind = ResultGridModel::Kind;
  // 课程, 班号, then figures: the rates are numbers with their "%".
  gridStats->showTexts(GradeTableTitles(), GradeTableRows(table),
                       {Kind::Text, Kind::Identifier, Kind::Number, Kind::Number, Kind::Number,
                        Kind::Number, Kind::Number, Kind::Number});
  gridStats->setPrintHeading(
      QStringLiteral("%1 %2成绩统计").arg(examNo(), comboGrade->currentText()),
      QStringLiteral("及格线：%1    优秀线：%2").arg(spinPass->value()).arg(spinGood->value()));
  lblSummary->setText(LeftOutText(table.leftOut));
}

void frmScoreStats::onReportCardsClicked() {
  if (!checked(true)) return;
  const auto result = readClass();
  if (!result) return;
  // The table goes into the grid before the preview opens, so the figures behind the cards can be
  // compared on screen and remain after it closes.
  showClassTable(*result);
  const QString exam = examNo(), classText = classNo();
  // The date is taken once with the other heading values, so every drawing of the cards bears the
  // same one, even past midnight.
  const CardHeading heading{schoolName(),        exam, result->grade, classText, result->director,
                            QDate::currentDate()};
  const QFont cardFont = font();
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QStringLiteral("%1 %2班成绩单").arg(exam, classText));
  printer.setPageMargins(QMarginsF(kCardMarginMm, kCardMarginMm, kCardMarginMm, kCardMarginMm),
                         QPageLayout::Millimeter);
  // The callback holds references to locals of this method, so it may run only while
  // ShowPrintPreview has not returned. It draws from the result already read and makes no query,
  // and it reports failure as false when PrintReportCards returns no value.
  ShowPrintPreview(this, printer, [&](QPrinter& target) {
    return PrintReportCards(target, result->table, heading, cardFont).has_value();
  });
}

// Nothing is edited here, so the form closes without a question.
void frmScoreStats::onExitClicked() { close(); }

}  // namespace velmora
