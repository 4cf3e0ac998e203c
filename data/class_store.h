#pragma once

#include "table_store.h"

namespace velmora::data {

// The store of class_Info.
const TableStore& ClassStore();

// The numbers of the classes of the grade bound to the marker.
inline constexpr const char* kClassesOfGrade = "select class_No from class_Info where Grade = ?";

// The grade and head teacher of the class bound to the marker.
inline constexpr const char* kClassHead =
    "select Grade, director from class_Info where class_No = ?";

}  // namespace velmora::data
