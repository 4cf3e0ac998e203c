#include "held_write.h"

#include "data/fault_injection.h"
#include "data/text.h"

namespace velmora::test {

HeldWrite::HeldWrite(std::string prefix, std::chrono::milliseconds patience)
    : prefix_(std::move(prefix)), patience_(patience) {
  data::fault::SetHook(
      [this](data::fault::Step step, std::string_view sql) -> std::optional<std::string> {
        if (step == data::fault::Step::Execute && sql.size() >= prefix_.size() &&
            data::EqualsIgnoringAsciiCase(sql.substr(0, prefix_.size()), prefix_))
          arrive();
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
  if (first_ == std::thread::id()) {
    first_ = std::this_thread::get_id();
    holding_ = true;
    arrived_.wait_for(lock, patience_, [this] { return met_; });
    holding_ = false;
  } else if (holding_ && std::this_thread::get_id() != first_) {
    met_ = true;
    arrived_.notify_all();
  }
}

}  // namespace velmora::test
