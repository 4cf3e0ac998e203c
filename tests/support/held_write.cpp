/*
 * Steers the timing of two threads from inside the statement hook of data::fault. Both classes
 * install that hook on construction and clear it on destruction, so only one of them can be at
 * work at a time. The hook returns no error state: it delays statements and never fails them.
 */
#include "held_write.h"

#include <future>

#include "data/fault_injection.h"
#include "data/text.h"

namespace velmora::test {

namespace {

bool startsWith(std::string_view sql, std::string_view prefix) {
  return sql.size() >= prefix.size() &&
         data::EqualsIgnoringAsciiCase(sql.substr(0, prefix.size()), prefix);
}

}  // namespace

HeldWrite::HeldWrite(std::string prefix, std::chrono::milliseconds patience)
    : prefix_(std::move(prefix)), patience_(patience) {
  data::fault::SetHook(
      [this](data::fault::Step step, std::string_view sql) -> std::optional<std::string> {
        if (step == data::fault::Step::Execute && startsWith(sql, prefix_)) arrive();
        return std::nullopt;
      });
}

HeldWrite::~HeldWrite() { data::fault::SetHook({}); }

bool HeldWrite::met() const {
  std::lock_guard lock(mutex_);
  return met_;
}

void HeldWrite::arrive() {
  std::unique_lock lock(mutex_);
  // The default id means nobody has arrived yet. `first_` is never reset, so there is one wait per
  // object.
  if (first_ == std::thread::id()) {
    first_ = std::this_thread::get_id();
    holding_ = true;
    // Waiting releases the mutex, which lets the second thread in to set `met_`.
    arrived_.wait_for(lock, patience_, [this] { return met_; });
    holding_ = false;
  } else if (holding_ && std::this_thread::get_id() != first_) {
    met_ = true;
    arrived_.notify_all();
  }
}

RunWhileHeld::RunWhileHeld(std::string prefix, std::function<void()> other,
                           std::chrono::milliseconds patience) {
  data::fault::SetHook(
      [this, prefix = std::move(prefix), other = std::move(other), patience](
          data::fault::Step step, std::string_view sql) -> std::optional<std::string> {
        // The exchange comes last, so only a matching statement uses up the single shot.
        // Statements run by `other` then pass straight through.
        if (step != data::fault::Step::Execute || !startsWith(sql, prefix) || fired_.exchange(true))
          return std::nullopt;
        std::promise<void> ended;
        std::future<void> done = ended.get_future();
        other_ = std::thread([&other, ended = std::move(ended)]() mutable {
          other();
          ended.set_value();
        });
        done.wait_for(patience);
        return std::nullopt;
      });
}

RunWhileHeld::~RunWhileHeld() {
  // Joined before the hook is cleared, because the thread refers to `other` inside the hook's
  // closure.
  if (other_.joinable()) other_.join();
  data::fault::SetHook({});
}

}  // namespace velmora::test
