#pragma once

#include "table_store.h"

namespace velmora::data {

// The store of result_Info.
const TableStore& ResultStore();

// Every result, read again by the result browser after it wrote.
inline constexpr const char* kResultsReread = "select * from result_Info";

}  // namespace velmora::data
