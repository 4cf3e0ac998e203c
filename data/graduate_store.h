#pragma once

#include "table_store.h"

namespace velmora::data {

// The store of graduate_Info, which only the promotion writes; 查询毕业生 reads it.
const TableStore& GraduateStore();

}  // namespace velmora::data
