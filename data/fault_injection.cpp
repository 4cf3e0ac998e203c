#include "fault_injection.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "db_error.h"

namespace velmora::data::fault {

namespace {

std::mutex hookMutex;
// Called outside the lock, so that a hook may hold one thread at a step while
// others run theirs.
std::shared_ptr<const Hook> installedHook;
// Read without the lock on every step, so that the program pays nothing for the seam.
std::atomic<bool> hookInstalled{false};

}  // namespace

const char* StepName(Step step) {
  switch (step) {
    case Step::Connect:
      return "connect";
    case Step::Execute:
      return "execute";
    case Step::Fetch:
      return "fetch";
    case Step::Commit:
      return "commit";
    case Step::Rollback:
      return "rollback";
    case Step::Hash:
      return "hash";
  }
  return "step";
}

void SetHook(Hook hook) {
  const bool installing = static_cast<bool>(hook);
  std::lock_guard lock(hookMutex);
  installedHook = installing ? std::make_shared<const Hook>(std::move(hook)) : nullptr;
  hookInstalled = installing;
}

void Before(Step step, std::string_view text) {
  if (!hookInstalled) return;
  std::shared_ptr<const Hook> hook;
  {
    std::lock_guard lock(hookMutex);
    hook = installedHook;
  }
  if (!hook) return;
  const std::optional<std::string> state = (*hook)(step, text);
  if (!state) return;
  std::string message = std::string("[test fault] ") + StepName(step) + " failed";
  if (step == Step::Connect) message += ": " + std::string(text);
  throw DbError(DbError::categoryOf(*state, 0), *state, 0, message);
}

}  // namespace velmora::data::fault
