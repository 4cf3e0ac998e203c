#include "graduate_store.h"

namespace velmora::data {

// No form looks a graduate up by a key.
const TableStore& GraduateStore() {
  static const TableStore store(GraduateInfo(), "select * from graduate_Info ", {});
  return store;
}

}  // namespace velmora::data
