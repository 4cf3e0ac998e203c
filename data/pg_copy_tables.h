#pragma once

// A copy into PostgreSQL by COPY … FROM STDIN on a libpq session: CopyTables with
// the target's writes, its read-back and its one transaction on that session.

#include "connection_setting.h"
#include "copy_tables.h"

namespace velmora::data {

// As CopyTables (copy_tables.h): `target` is the ODBC connection to the data source
// `targetValues` names, which must be a PostgreSQL one; it makes the checks before
// the copy and refreshes the statistics after it. Each table's rows are read from
// the source on a thread of their own while the rows before go to the server.
CopyReport CopyTablesIntoServer(odbc::Connection& source, odbc::Connection& target,
                                const ConnectionValues& targetValues,
                                const CopyProgress& progress = {});

}  // namespace velmora::data
