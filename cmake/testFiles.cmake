# cmake -DMODE=clear|check -DTMP=<dir> -DDIRS=<dir;...> -P testFiles.cmake
#
# clear: makes TMP and each of DIRS exist and empty.
# check: fails, naming them, when these hold anything; empties DIRS and removes TMP.
set(left)
foreach(dir IN LISTS TMP DIRS)
  file(GLOB entries LIST_DIRECTORIES true ${dir}/* ${dir}/.*)
  list(APPEND left ${entries})
  if(entries)
    file(REMOVE_RECURSE ${entries})
  endif()
  file(MAKE_DIRECTORY ${dir})
endforeach()
if(MODE STREQUAL "check")
  file(REMOVE_RECURSE ${TMP})
  if(left)
    list(JOIN left "\n  " text)
    message(FATAL_ERROR "Tests left files behind:\n  ${text}")
  endif()
endif()
