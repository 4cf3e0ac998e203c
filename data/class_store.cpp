/*
 * Serves one shared store for class_Info, built on first use and then reused.
 */
#include "class_store.h"

namespace velmora::data {

const TableStore& ClassStore() {
  static const TableStore store(ClassInfo(), "select * from class_Info ",
                                "select * from class_Info where class_No = ?");
  return store;
}

}  // namespace velmora::data
