#pragma once

#include "table_store.h"

namespace velmora::data {

// The store of student_Info.
const TableStore& StudentStore();

// Every student: the record set that the add form appends a new one through.
inline constexpr const char* kStudentsToAppendTo = "select * from student_Info";

}  // namespace velmora::data
