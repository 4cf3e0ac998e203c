#pragma once

// Failing one chosen database step of whatever runs while the plan lives.

#include <QString>
#include <QStringList>
#include <string>

#include "data/fault_injection.h"

namespace velmora::test {

// While it lives, every connect, statement, fetch, commit and password hash of the process
// (not a rollback) is counted; the step numbered `failAt` (from 1; 0 fails none) fails with `state`
// for Execute and Fetch, 08001 for a connect, 40001 for a commit, as the drivers
// report those, and HY001 for a password hash. Steps after the failed one run as usual.
class FaultPlan {
 public:
  explicit FaultPlan(int failAt = 0, std::string state = "08S01");
  ~FaultPlan();
  FaultPlan(const FaultPlan&) = delete;
  FaultPlan& operator=(const FaultPlan&) = delete;

  int steps() const { return count_; }
  bool fired() const { return fired_; }
  // One line per step counted: "3 execute delete from …".
  const QStringList& log() const { return log_; }
  // The number of the last step that made a write lasting: a commit, or a
  // statement that changes rows (outside a transaction it commits at once). 0
  // when none did.
  int lastWrite() const { return lastWrite_; }

 private:
  int failAt_;
  std::string state_;
  int count_ = 0;
  int lastWrite_ = 0;
  bool fired_ = false;
  QStringList log_;
};

}  // namespace velmora::test
