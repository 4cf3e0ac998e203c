#pragma once

#include "table_store.h"

namespace velmora::data {

// The store of course_Info.
const TableStore& CourseStore();

}  // namespace velmora::data
