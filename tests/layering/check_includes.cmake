# cmake -DSOURCE_DIR=<project root> -P check_includes.cmake
#
# The include rules of the layers, over every product source: data/ and admin/ include no Qt
# header and nothing of the forms or the application; the shared forms include no subsystem's
# form; a subsystem includes no other subsystem. The build's include roots already refuse most
# of these; this also catches a header reached by a relative path. Prints every offending line
# and fails when there is one.

set(subsystems users students classes courses results import)
set(offences "")

# Appends to `offences` each include line of the files under `folder` that matches `pattern`.
function(refuse folder pattern why)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "${pattern}")
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
        list(APPEND offences "${name}: ${line} (${why})")
      endif()
    endforeach()
  endforeach()
  set(offences "${offences}" PARENT_SCOPE)
endfunction()

set(qt "include[ \t]*<(Q|qt)")
set(upward "include[ \t]*\"(\\.\\./|.*/\\.\\./)")
foreach(area data admin)
  refuse(${area} "${qt}" "no Qt below the forms")
endforeach()
foreach(area data admin import)
  refuse(${area} "include[ \t]*\"(forms|app)/" "no form or application header below the forms")
endforeach()
# The import's interface is Qt-free for the admin tool; only its sources use Qt inside.
file(GLOB import_headers "${SOURCE_DIR}/import/*.h")
foreach(header IN LISTS import_headers)
  file(STRINGS "${header}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*<(Q|qt)")
  foreach(line IN LISTS includes)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${header}")
    list(APPEND offences "${name}: ${line} (no Qt in the import's interface)")
  endforeach()
endforeach()
foreach(area data admin import forms app)
  refuse(${area} "${upward}" "areas are reached from the root, never by a relative path")
endforeach()
refuse(forms/common "include[ \t]*\"(forms/(users|students|classes|courses|results|import)|app)/"
       "the shared forms know no subsystem")
foreach(subsystem IN LISTS subsystems)
  set(others ${subsystems})
  list(REMOVE_ITEM others ${subsystem})
  list(JOIN others "|" alternatives)
  refuse(forms/${subsystem} "include[ \t]*\"(forms/(${alternatives})|app)/"
         "a subsystem knows no other subsystem")
endforeach()

if(offences)
  list(JOIN offences "\n" report)
  message(FATAL_ERROR "Includes that cross the layers:\n${report}")
endif()
list(LENGTH subsystems count)
message(STATUS "includes keep to the layers (data, admin, forms/common and ${count} subsystems)")
