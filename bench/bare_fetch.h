#pragma once

// The bare loops' read: the fastest a program reads a result through the driver.

#include <sql.h>

#include <cstddef>

namespace velmora::bench {

// Reads every row of the result open on `statement` with every column bound to a
// buffer of its own, a block of rows per SQLFetch, each value's length taken from
// its indicator (no value benchmarked outgrows its 256 bytes). Gives the bytes of
// text seen; 0 for a statement without a result.
std::size_t FetchBound(SQLHSTMT statement, std::size_t columns);

}  // namespace velmora::bench
