#include "student_store.h"

namespace velmora::data {

const TableStore& StudentStore() {
  static const TableStore store(StudentInfo(), "select * from student_Info ",
                                "select * from student_Info where student_ID = ?");
  return store;
}

}  // namespace velmora::data
