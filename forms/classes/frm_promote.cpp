/*
 * Shows which grade each class moves to and carries out the yearly promotion. A press of the
 * button reads the plan anew, checks it for a refusal, asks the user, backs the database up and
 * only then promotes. Each step that fails ends the run with a message, so no promotion starts
 * without a finished backup. Every store is opened for a single use, and the form keeps no plan
 * between presses.
 */
#include "frm_promote.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <ctime>

#include "data/backup.h"
#include "data/promotion_text.h"
#include "forms/common/busy_cursor.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/message_box.h"
#include "forms/common/result_grid.h"

namespace velmora {

namespace {

constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2100;
const QString kCaption = QStringLiteral("学年升级");

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

const QString kNotPromoted = QString::fromUtf8(data::kNotPromoted);

// The store on the configured data source; throws DbError.
data::SchoolYearStore openStore() { return data::SchoolYearStore(data::LoadConnectionValues()); }

}  // namespace

frmPromote::frmPromote(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmPromote"));
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(FieldFont());

  spinYear = new QSpinBox(this);
  spinYear->setObjectName(QStringLiteral("spinYear"));
  spinYear->setRange(kFirstYear, kLastYear);
  // The range is set first because a spin box clamps its value to the range in force, which starts
  // out as 0 to 99 and would cut the year down.
  spinYear->setValue(QDate::currentDate().year());
  // A spin box holds its editor as a child line edit, and the accessible name goes on that child
  // because it is what takes the typing.
  spinYear->findChild<QLineEdit*>()->setAccessibleName(QStringLiteral("毕业年份："));
  auto* fields = new QGridLayout;
  PlaceField(fields, 0, 0, NewLabel(QStringLiteral("Label1"), QStringLiteral("毕业年份："), this),
             spinYear);
  fields->setColumnStretch(2, 1);

  gridClasses = new ResultGrid({}, this);
  gridClasses->setObjectName(QStringLiteral("gridClasses"));
  gridClasses->setPrintHeading(kCaption, {});
  lblSummary = new QLabel(this);
  lblSummary->setObjectName(QStringLiteral("lblSummary"));
  cmdPromote = NewPushButton(QStringLiteral("cmdPromote"), QStringLiteral("升级"), this);
  cmdExit = NewPushButton(QStringLiteral("cmdExit"), QStringLiteral("退出"), this);

  auto* column = new QVBoxLayout(this);
  column->addLayout(fields);
  column->addWidget(gridClasses, 1);
  column->addWidget(lblSummary);
  column->addLayout(CentredButtonRow({cmdPromote, cmdExit}));

  connect(cmdPromote, &QPushButton::clicked, this, &frmPromote::onPromote);
  connect(cmdExit, &QPushButton::clicked, this, &frmPromote::onExit);
  showPlan();
}

// Fills the grid and the summary only after a successful read; on a failure both keep what they
// showed before.
std::optional<data::PromotionPlan> frmPromote::showPlan() {
  BusyCursor busy(this);
  data::PromotionPlan plan;
  try {
    plan = openStore().ReadPlan();
  } catch (const data::DbError& error) {
    ShowDbError(this, error);
    return std::nullopt;
  }
  std::vector<std::vector<std::string>> rows;
  rows.reserve(plan.classes.size());
  for (const auto& row : plan.classes)
    rows.push_back({row.classNo, row.grade, row.next, std::to_string(row.students)});
  using Kind = ResultGridModel::Kind;
  gridClasses->showTexts({"班号", "年级", "升级后", "学生人数"}, rows,
                         {Kind::Identifier, Kind::Text, Kind::Text, Kind::Number});
  lblSummary->setText(fromStd(data::PromotionSummary(plan)));
  return plan;
}

void frmPromote::onPromote() {
  const int year = spinYear->value();
  // Reads the classes again instead of relying on the grid, since they may have changed while the
  // window stood open.
  const auto plan = showPlan();
  if (!plan) return;
  try {
    const bool done = openStore().IsYearPromoted(year);
    // The refusal is settled before the question, so the user is not asked to confirm a promotion
    // already known to be impossible.
    if (auto refusal = data::RefusalOf(*plan, done); refusal != data::PromotionRefusal::None)
      return WarningBox(this, fromStd(data::RefusalText(refusal, *plan, year)));
  } catch (const data::DbError& error) {
    return ShowDbError(this, error);
  }
  if (!ConfirmBoxCancelDefault(this, fromStd(data::PromotionQuestion(*plan)), kCaption)) return;
  promote(*plan);
}

void frmPromote::promote(const data::PromotionPlan& plan) {
  const int year = spinYear->value();
  // Taken once, so that the backup's path and the promotion's timestamp come from the same moment.
  const std::time_t now = std::time(nullptr);
  std::filesystem::path backup;
  data::PromotionPlan done = plan;
  {
    // Has a block of its own, so that it is gone before the success box opens.
    BusyCursor busy(this);
    try {
      const data::ConnectionValues values = data::LoadConnectionValues();
      backup = data::PromotionBackupPath(year, now);
      // Must finish before Promote runs: both handlers below return, so a failed backup leaves the
      // classes as they were.
      data::BackUp(values, backup);
    } catch (const data::DbError& error) {
      return ShowDbError(this, error, kNotPromoted);
    } catch (const std::exception& error) {
      return WarningBox(this, QStringLiteral("备份没有完成：") + QString::fromUtf8(error.what()) +
                                  '\n' + kNotPromoted);
    }
    try {
      done = openStore().Promote({year, data::TimestampText(now)});
    } catch (const data::PromotionRefused& refused) {
      // The store can still refuse after the checks in onPromote() have passed. The text is built
      // from the plan carried by the refusal, not from the one the user confirmed, and the grid is
      // then read again to match.
      WarningBox(this, fromStd(data::RefusalText(refused.refusal(), refused.plan(), year)));
      showPlan();
      return;
    } catch (const std::exception& error) {
      return ShowFailure(this, error, kNotPromoted);
    }
  }
  // Uses the plan that Promote returned, which may differ from the one passed in.
  InformationBox(this, fromStd(data::PromotionDoneText(done, backup.string())), kCaption);
  showPlan();
}

void frmPromote::onExit() { close(); }

}  // namespace velmora
