#include "write_gate.h"

#include "record_set.h"

namespace velmora::data {

void PassWrite(odbc::Connection& /*connection*/, const WriteIntent& /*intent*/,
               const std::function<void()>& write) {
  write();
}

void PassWrite(Transaction& transaction, const WriteIntent& intent,
               const std::function<void()>& write) {
  PassWrite(transaction.Connection(), intent, write);
}

}  // namespace velmora::data
