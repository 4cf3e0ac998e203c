#include "write_gate.h"

namespace velmora::data {

void PassWrite(Transaction& /*transaction*/, const WriteIntent& /*intent*/,
               const std::function<void()>& write) {
  write();
}

}  // namespace velmora::data
