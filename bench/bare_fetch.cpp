/*
 * Reads an ODBC result in blocks of rows and adds up the lengths of its values.
 */
#include "bare_fetch.h"

#include <sqlext.h>

#include <vector>

namespace velmora::bench {

std::size_t FetchBound(SQLHSTMT statement, std::size_t columns) {
  constexpr SQLULEN kBlockRows = 512;
  constexpr SQLLEN kWidth = 257;  // 256 bytes and the terminator
  if (columns == 0) return 0;
  // Each column's rows lie together: the value in column c, row r starts at (c * 512 + r) * 257,
  // and its length is at c * 512 + r.
  std::vector<char> text(columns * kBlockRows * kWidth);
  std::vector<SQLLEN> lengths(columns * kBlockRows);
  SQLULEN fetched = 0;
  SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0);
  SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlockRows), 0);
  SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  for (std::size_t c = 0; c < columns; ++c)
    SQLBindCol(statement, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR,
               &text[c * kBlockRows * kWidth], kWidth, &lengths[c * kBlockRows]);
  std::size_t bytesSeen = 0;
  // The last block may be short, so `fetched` bounds the rows. NULL has a negative length and adds
  // nothing.
  while (SQL_SUCCEEDED(SQLFetch(statement)))
    for (std::size_t c = 0; c < columns; ++c)
      for (SQLULEN row = 0; row < fetched; ++row)
        if (const SQLLEN length = lengths[c * kBlockRows + row]; length > 0)
          bytesSeen += static_cast<std::size_t>(length);
  return bytesSeen;
}

}  // namespace velmora::bench
