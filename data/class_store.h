#pragma once

#include "table_store.h"

namespace velmora::data {

// The store of class_Info.
const TableStore& ClassStore();

}  // namespace velmora::data
