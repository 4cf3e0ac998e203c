# cmake -DSOURCE_DIR=<project root> -P check_store_writes.cmake
#
# Every statement lives in a table's store (data/*_store.h) and every write goes through a
# store's write path, where the write gate sees it: no file of the forms or the application
# holds an SQL statement or writes a record set or a transaction itself. Prints every
# offending line and fails when there is one.

# A pattern that matches `word` in any letter case.
function(any_case word out)
  string(LENGTH "${word}" length)
  set(pattern "")
  math(EXPR last "${length} - 1")
  foreach(i RANGE ${last})
    string(SUBSTRING "${word}" ${i} 1 c)
    string(TOUPPER "${c}" upper)
    string(TOLOWER "${c}" lower)
    string(APPEND pattern "[${upper}${lower}]")
  endforeach()
  set(${out} "${pattern}" PARENT_SCOPE)
endfunction()

set(words "")
foreach(word select insert update delete create drop alter begin commit rollback)
  any_case(${word} pattern)
  list(APPEND words "${pattern}")
endforeach()
list(JOIN words "|" alternatives)
set(statement "\"[ \t]*(${alternatives})[ \t]")
set(write "(AddNew|SetValue|RunSql)[ \t]*\\(|(\\.|->)(Update|Delete)[ \t]*\\(\\)|(\\.|->)Execute[ \t]*\\(|Transaction[ \t]+[A-Za-z_]+[ \t]*[({]")

set(offences "")
foreach(area forms app)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${area}/*.h" "${SOURCE_DIR}/${area}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
    file(STRINGS "${file}" lines)
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*//")
        continue()
      endif()
      if(line MATCHES "${statement}")
        list(APPEND offences "${name}: ${line} (a statement belongs in its table's store)")
      elseif(line MATCHES "${write}")
        list(APPEND offences "${name}: ${line} (writes go through a store's write path)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n" report)
  message(FATAL_ERROR "Statements or writes outside the stores:\n${report}")
endif()
message(STATUS "no statement or write outside the stores in forms/ and app/")
