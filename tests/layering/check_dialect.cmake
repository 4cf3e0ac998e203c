# cmake -DSOURCE_DIR=<project root> -P check_dialect.cmake
#
# What differs between the engines is chosen in one place, data/dialect.*, and a
# transaction is begun and ended by data/connection_transaction.* alone: no product
# source outside the dialect asks the driver for the engine's name or compares it,
# and none outside the dialect writes a statement that begins, ends or marks a
# transaction. Prints every offending line and fails when there is one.

cmake_policy(VERSION 3.25)

set(offences "")

# Appends to `offences` each line of the product sources, but those in `allowed`
# (paths from the root), that matches `pattern`.
function(refuse pattern why allowed)
  file(GLOB_RECURSE files "${SOURCE_DIR}/data/*.h" "${SOURCE_DIR}/data/*.cpp"
       "${SOURCE_DIR}/admin/*.h" "${SOURCE_DIR}/admin/*.cpp" "${SOURCE_DIR}/forms/*.h"
       "${SOURCE_DIR}/forms/*.cpp" "${SOURCE_DIR}/app/*.h" "${SOURCE_DIR}/app/*.cpp"
       "${SOURCE_DIR}/import/*.h" "${SOURCE_DIR}/import/*.cpp" "${SOURCE_DIR}/bench/*.h"
       "${SOURCE_DIR}/bench/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
    if(name IN_LIST allowed)
      continue()
    endif()
    file(STRINGS "${file}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      list(APPEND offences "${name}: ${line} (${why})")
    endforeach()
  endforeach()
  set(offences "${offences}" PARENT_SCOPE)
endfunction()

refuse("SQL_DBMS_NAME|dbmsName" "the engine is known through the connection's dialect"
       "data/odbc.cpp;data/odbc.h;data/dialect.h")
set(engine "\"(SQLite|PostgreSQL)\"")
refuse("${engine}[ \t]*[!=]=|[!=]=[ \t]*${engine}" "engines differ in data/dialect.cpp"
       "data/dialect.cpp")
# A literal that begins with one of the words, in any letter case.
set(words "[Bb][Ee][Gg][Ii][Nn]|[Cc][Oo][Mm][Mm][Ii][Tt]|[Rr][Oo][Ll][Ll][Bb][Aa][Cc][Kk]")
set(words "${words}|[Ss][Aa][Vv][Ee][Pp][Oo][Ii][Nn][Tt]|[Rr][Ee][Ll][Ee][Aa][Ss][Ee] ")
# (The fault seam names its steps "commit" and "rollback".)
refuse("\"[ \t]*(${words})([^A-Za-z_]|$)"
       "transactions are ConnectionTransaction's, their statements the dialect's"
       "data/dialect.cpp;data/fault_injection.cpp")

if(offences)
  list(JOIN offences "\n" report)
  message(FATAL_ERROR "Engine or transaction choices outside the dialect:\n${report}")
endif()
message(STATUS "engine choices and transaction statements are the dialect's alone")
