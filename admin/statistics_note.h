#pragma once

// What a bulk write's command says of the tables' statistics after it.

#include <ostream>

#include "data/statistics.h"

namespace velmora::admin {

// Names the tables whose statistics this role could not refresh, and who will;
// nothing when every table was analysed.
void PrintStatisticsNote(std::ostream& out, const data::StatisticsRefresh& refresh);

}  // namespace velmora::admin
