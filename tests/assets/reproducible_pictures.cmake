# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DDRAW=<draw_pictures> -DFONTS=<font-dir> -DOUT=<scratch-dir> -P reproducible_pictures.cmake
# Draws the pictures twice, in two processes, and fails unless both runs wrote the same bytes.
file(REMOVE_RECURSE ${OUT})
foreach(run first second)
  execute_process(COMMAND ${DRAW} ${OUT}/${run} ${FONTS} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "draw_pictures failed: ${result}")
  endif()
endforeach()
file(GLOB pictures RELATIVE ${OUT}/first ${OUT}/first/*)
list(LENGTH pictures count)
if(count EQUAL 0)
  message(FATAL_ERROR "draw_pictures wrote nothing")
endif()
foreach(picture IN LISTS pictures)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/first/${picture}
                          ${OUT}/second/${picture} RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${picture} differs between two runs")
  endif()
endforeach()
