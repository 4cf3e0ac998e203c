#include "tests/support/fault_plan.h"

#include <QRegularExpression>

namespace velmora::test {

namespace {

bool changesRows(std::string_view sql) {
  static const QRegularExpression write(QStringLiteral("^\\s*(insert|update|delete)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
  return write.match(QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size()))).hasMatch();
}

}  // namespace

FaultPlan::FaultPlan(int failAt, std::string state) : failAt_(failAt), state_(std::move(state)) {
  using data::fault::Step;
  data::fault::SetHook([this](Step step, std::string_view text) -> std::optional<std::string> {
    // The plan fails the steps of the work; a rollback only undoes it.
    if (step == Step::Rollback) return std::nullopt;
    ++count_;
    // A connect's text is its connection string, which holds the password.
    const std::string_view sql = step == Step::Execute ? text : std::string_view();
    log_.append(QStringLiteral("%1 %2 %3")
                    .arg(count_)
                    .arg(QLatin1String(data::fault::StepName(step)))
                    .arg(QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size()))));
    if (count_ == failAt_) {
      fired_ = true;
      if (step == Step::Connect) return "08001";
      if (step == Step::Commit) return "40001";
      if (step == Step::Hash) return "HY001";  // memory allocation error
      return state_;
    }
    if (step == Step::Commit || (step == Step::Execute && changesRows(sql))) lastWrite_ = count_;
    return std::nullopt;
  });
}

FaultPlan::~FaultPlan() { data::fault::SetHook({}); }

}  // namespace velmora::test
