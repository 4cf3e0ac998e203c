/*
 * Builds one store on the first call and hands every caller that same object.
 */
#include "course_store.h"

namespace velmora::data {

const TableStore& CourseStore() {
  static const TableStore store(CourseInfo(), "select * from course_Info ",
                                "select * from course_Info where course_No = ?");
  return store;
}

}  // namespace velmora::data
