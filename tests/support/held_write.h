#pragma once

// A real interleaving of two writers between their check and their write: the
// first thread to reach a write waits there until a second thread reaches the same
// write, or until `patience` has passed (the second is then held elsewhere, as by
// a lock). Without a lock around check and write both get through their checks.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace velmora::test {

class HeldWrite {
 public:
  // Statements whose text begins with `prefix` (any letter case) are the write.
  explicit HeldWrite(std::string prefix,
                     std::chrono::milliseconds patience = std::chrono::milliseconds(700));
  ~HeldWrite();
  HeldWrite(const HeldWrite&) = delete;
  HeldWrite& operator=(const HeldWrite&) = delete;

  // Whether a second thread reached the write while the first one waited there.
  bool met() const;

 private:
  void arrive();

  std::string prefix_;
  std::chrono::milliseconds patience_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::thread::id first_;
  bool holding_ = false;
  bool met_ = false;
};

// While it lives: when the process first runs a statement beginning with `prefix`,
// `other` runs on a thread of its own, and the statement waits until `other` has
// ended or `patience` has passed (`other` is then held off, as by a lock, and ends
// when it can; the destructor waits for it).
class RunWhileHeld {
 public:
  RunWhileHeld(std::string prefix, std::function<void()> other,
               std::chrono::milliseconds patience = std::chrono::milliseconds(1500));
  ~RunWhileHeld();
  RunWhileHeld(const RunWhileHeld&) = delete;
  RunWhileHeld& operator=(const RunWhileHeld&) = delete;

 private:
  std::atomic<bool> fired_{false};
  std::thread other_;
};

}  // namespace velmora::test
