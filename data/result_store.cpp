#include "result_store.h"

namespace velmora::data {

const TableStore& ResultStore() {
  static const TableStore store(
      ResultInfo(), "select * from result_Info ",
      "select * from result_Info where exam_No = ? and student_ID = ? and course_Name = ?");
  return store;
}

}  // namespace velmora::data
