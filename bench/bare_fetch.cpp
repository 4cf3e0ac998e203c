/*
 * Reads an ODBC result block by block: a Block binds its buffers to the statement, each SQLFetch
 * refills them, and the loops walk the rows it reports. FetchBound only adds up lengths, while
 * FetchKept copies the values out before the next fetch overwrites them.
 */
#include "bare_fetch.h"

#include <sqlext.h>

namespace velmora::bench {

namespace {

constexpr SQLULEN kBlockRows = 512;
constexpr SQLLEN kWidth = 257;  // 256 bytes and the terminator

// The column-wise bound buffers of a block of rows.
struct Block {
  std::vector<char> text;
  std::vector<SQLLEN> lengths;
  SQLULEN fetched = 0;

  // The driver keeps the addresses of these buffers and of `fetched`, so the Block must stay in
  // place while the statement fetches.
  Block(SQLHSTMT statement, std::size_t columns)
      : text(columns * kBlockRows * kWidth), lengths(columns * kBlockRows) {
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlockRows), 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    for (std::size_t c = 0; c < columns; ++c)
      SQLBindCol(statement, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR,
                 &text[c * kBlockRows * kWidth], kWidth, &lengths[c * kBlockRows]);
  }
  SQLLEN length(std::size_t column, SQLULEN row) const {
    return lengths[column * kBlockRows + row];
  }
  // Column 2, row 3 starts at (2 * 512 + 3) * 257 = byte 263,939.
  const char* value(std::size_t column, SQLULEN row) const {
    return &text[(column * kBlockRows + row) * kWidth];
  }
};

}  // namespace

std::size_t FetchBound(SQLHSTMT statement, std::size_t columns) {
  if (columns == 0) return 0;
  Block block(statement, columns);
  std::size_t bytesSeen = 0;
  // The last block may be short, hence the bound `fetched`. A NULL's length is negative and adds
  // nothing.
  while (SQL_SUCCEEDED(SQLFetch(statement)))
    for (std::size_t c = 0; c < columns; ++c)
      for (SQLULEN row = 0; row < block.fetched; ++row)
        if (const SQLLEN length = block.length(c, row); length > 0)
          bytesSeen += static_cast<std::size_t>(length);
  return bytesSeen;
}

KeptValues FetchKept(SQLHSTMT statement, std::size_t columns) {
  KeptValues kept;
  if (columns == 0) return kept;
  Block block(statement, columns);
  while (SQL_SUCCEEDED(SQLFetch(statement))) {
    for (SQLULEN row = 0; row < block.fetched; ++row) {
      for (std::size_t c = 0; c < columns; ++c) {
        const SQLLEN length = block.length(c, row);
        // A NULL goes in as no bytes plus the flag, which keeps it apart from an empty text.
        kept.append(block.value(c, row), length > 0 ? static_cast<std::size_t>(length) : 0,
                    length == SQL_NULL_DATA);
      }
    }
  }
  return kept;
}

}  // namespace velmora::bench
