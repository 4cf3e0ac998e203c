#include "fault_injection.h"

#include <atomic>
#include <mutex>

#include "db_error.h"

namespace velmora::data::fault {

namespace {

std::mutex hookMutex;
Hook installedHook;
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
  std::lock_guard lock(hookMutex);
  installedHook = std::move(hook);
  hookInstalled = static_cast<bool>(installedHook);
}

void Before(Step step, std::string_view text) {
  if (!hookInstalled) return;
  std::optional<std::string> state;
  {
    std::lock_guard lock(hookMutex);
    if (installedHook) state = installedHook(step, text);
  }
  if (!state) return;
  std::string message = std::string("[test fault] ") + StepName(step) + " failed";
  if (step == Step::Connect) message += ": " + std::string(text);
  throw DbError(DbError::categoryOf(*state, 0), *state, 0, message);
}

}  // namespace velmora::data::fault
