#pragma once

// A record set's statement with the column that names each row's identity (the
// engine's, data/dialect.h), so that its writes touch the row it read and no other.

#include <string>
#include <string_view>

namespace velmora::data {

// "select …" with `column` put first as velmora_row_identity; empty for any other
// statement, for SELECT DISTINCT or ALL, whose rows need not be rows of the table,
// and for a SELECT without FROM.
std::string WithIdentityColumn(std::string_view sql, const char* column);

}  // namespace velmora::data
