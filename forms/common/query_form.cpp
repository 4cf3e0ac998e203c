/*
 * Builds the window from the texts it is given and, on each press of the query button, turns the
 * ticked criteria into matched columns and bound values, runs the query and fills the grid.
 * Check1, criterionBoxes and texts.criteria run in parallel: one index means the same criterion in
 * all three. A failed check or a query that cannot be opened returns before the grid, the count
 * and the print heading are touched.
 */
#include "query_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "busy_cursor.h"
#include "control_text.h"
#include "controls.h"
#include "db_error_box.h"
#include "result_grid.h"
#include "text.h"
#include "window_fit.h"

namespace velmora {

namespace {

constexpr int kCriterionWidth = 120;

// The check counts only while its box is ticked.
Check whenTicked(const QCheckBox* box, Check check) {
  // The old test is moved into the capture before the new lambda is assigned to the same member.
  // An unticked box ends the test early, so the text beside it is not looked at.
  check.fails = [box, fails = std::move(check.fails)] { return box->isChecked() && fails(); };
  return check;
}

// A LIKE pattern for the rows that contain `text`: its own % and _ stand for themselves.
std::string containing(const QString& text) {
  // The text 50%_a becomes %50\%\_a%. A typed backslash is doubled, or it would escape the
  // character after it. Going byte by byte is sound in UTF-8, where no byte of a multi-byte
  // character equals an ASCII one.
  std::string pattern = "%";
  for (const char c : text.toStdString()) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + '%';
}

}  // namespace

QueryForm::QueryForm(Texts texts_, QWidget* parent) : QWidget(parent), texts(std::move(texts_)) {
  setObjectName(texts.objectName);
  setWindowTitle(texts.caption);
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(FieldFont());

  myflexgrid = new ResultGrid(texts.columns, this);
  myflexgrid->setObjectName(QStringLiteral("myflexgrid"));
  myflexgrid->setPrintHeading(texts.caption, {});

  // Empty until the first query.
  lblRecordCount = NewLabel(QStringLiteral("lblRecordCount"), QString(), this);

  Frame1 = new QGroupBox(QStringLiteral("查询"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto* criteriaRow = new QHBoxLayout;
  for (std::size_t i = 0; i < Check1.size(); ++i) {
    const Criterion& criterion = texts.criteria[i];
    Check1[i] = new QCheckBox(criterion.caption, Frame1);
    Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
    if (criterion.choices) {
      auto* combo = NewTypedComboBox(criterion.textBoxName, Frame1);
      combo->addItems(criterion.choices(this));
      // Index -1 means no selection, for a list that came back empty.
      combo->setCurrentIndex(combo->count() ? 0 : -1);
      criterionBoxes[i] = combo;
    } else {
      criterionBoxes[i] = NewLineEdit(criterion.textBoxName, Frame1);
    }
    criterionBoxes[i]->setFixedWidth(kCriterionWidth);
    // A check box cannot be a label's buddy; its caption names the box beside it.
    criterionBoxes[i]->setAccessibleName(criterion.caption);
    criteriaRow->addWidget(Check1[i]);
    criteriaRow->addWidget(criterionBoxes[i]);
    criteriaRow->addSpacing(12);
  }
  criteriaRow->addStretch();
  cmdInquire = NewPushButton(QStringLiteral("cmdInquire"), QStringLiteral("查询"), Frame1);
  cmdExit = NewPushButton(QStringLiteral("cmdExit"), QStringLiteral("退出查询"), Frame1);
  auto* frameColumn = new QVBoxLayout(Frame1);
  frameColumn->addLayout(criteriaRow);
  frameColumn->addLayout(CentredButtonRow({cmdInquire, cmdExit}));

  auto* column = new QVBoxLayout(this);
  // Only the grid has a stretch factor, so it takes the extra height when the window grows.
  column->addWidget(myflexgrid, 1);
  column->addWidget(lblRecordCount);
  column->addWidget(Frame1);

  connect(cmdInquire, &QPushButton::clicked, this, &QueryForm::onInquire);
  connect(cmdExit, &QPushButton::clicked, this, &QueryForm::onExit);
}

std::vector<Check> QueryForm::checks() const {
  std::vector<Check> checks;
  for (std::size_t i = 0; i < Check1.size(); ++i) {
    const Criterion& criterion = texts.criteria[i];
    // The blank test goes in before the numeric one, so an empty number box gets its criterion's
    // own message.
    checks.push_back(
        whenTicked(Check1[i], RequireFilled(criterionBoxes[i], criterion.blankMessage)));
    if (criterion.number)
      checks.push_back(whenTicked(
          Check1[i], RequireNumber(criterionBoxes[i], QStringLiteral("请输入数字！"), nullptr)));
  }
  // Captures a copy of the pointer array, so the check stays usable after this method returns. It
  // can stand last because the criteria's checks all pass when nothing is ticked.
  const auto noneTicked = [boxes = Check1] {
    return std::none_of(boxes.begin(), boxes.end(),
                        [](QCheckBox* box) { return box->isChecked(); });
  };
  if (!texts.everyRowWhenNoneTicked)
    checks.push_back({noneTicked, QStringLiteral("请设置查询方式！")});
  return checks;
}

void QueryForm::onInquire() {
  if (!RunChecks(this, checks())) return;
  std::vector<data::MatchedColumn> columns;
  std::vector<std::string> values;
  QStringList inWords;  // for the printout's heading: "按班号：101"
  std::vector<std::pair<const Criterion*, QString>> named;  // for what the values name
  for (std::size_t i = 0; i < Check1.size(); ++i) {
    if (!Check1[i]->isChecked()) continue;
    const Criterion& criterion = texts.criteria[i];
    const QString typed = ControlText(criterionBoxes[i]);
    // A number may be typed with blanks around it, which must not reach the comparison: " 101 " is
    // bound as "101".
    const QString value = criterion.number ? TrimBlanks(typed) : typed;
    // Column and value are appended as a pair, because the statement's markers are matched to the
    // values by position. With nothing ticked both lists stay empty.
    columns.push_back({criterion.column, criterion.contains});
    values.push_back(criterion.contains ? containing(value) : value.toStdString());
    // The heading takes the plain value, not the escaped pattern.
    inWords.append(criterion.caption + value);
    // The pointer leads into texts, which lives as long as the form, so it stays valid for the
    // loop below.
    if (criterion.describe) named.emplace_back(&criterion, value);
  }
  const BusyCursor busy(this);
  auto records = OpenOrWarn(this, texts.store->MatchingRows(columns, texts.orderColumn), values,
                            data::Access::ReadOnly);
  if (!records) return;
  try {
    myflexgrid->showRecords(*records);
  } catch (const data::DbError& error) {
    ShowDbError(this, error);
    return;
  }
  records->Close();
  lblRecordCount->setText(
      QStringLiteral("共 %1 条记录").arg(myflexgrid->resultModel().resultRows()));
  // Room for the columns the result widened, as far as the work area allows.
  FitIntoWorkArea(this, true);
  // Descriptions are asked for only once the rows are shown. Empty ones are left out, so joining
  // leaves no stray separators.
  QStringList details;
  for (const auto& [criterion, value] : named)
    if (const QString described = criterion->describe(this, value); !described.isEmpty())
      details.append(described);
  myflexgrid->setPrintHeading(texts.caption, inWords.join(QStringLiteral("；")),
                              details.join(QStringLiteral("；")));
}

void QueryForm::onExit() { close(); }

}  // namespace velmora
