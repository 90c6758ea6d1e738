# Generates the data folder (pictures, sounds, font, tables) from the sources
# in content/ with our own tools. The outputs are build products, never
# committed. The step is deterministic: the same sources give the same bytes.

find_program(VSP_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT VSP_PYTHON)
  find_program(VSP_PYTHON NAMES python3 REQUIRED)
endif()

file(GLOB_RECURSE VSP_CONTENT_INPUTS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tools/*.py
  ${CMAKE_SOURCE_DIR}/content/*)

set(VSP_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(VSP_CONTENT_STAMP ${CMAKE_BINARY_DIR}/content.stamp)

add_custom_command(
  OUTPUT ${VSP_CONTENT_STAMP}
  COMMAND ${VSP_PYTHON} ${CMAKE_SOURCE_DIR}/tools/content/build.py
          --out ${VSP_DATA_DIR} --review ${CMAKE_BINARY_DIR}/review
  COMMAND ${CMAKE_COMMAND} -E touch ${VSP_CONTENT_STAMP}
  DEPENDS ${VSP_CONTENT_INPUTS}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Generating the data folder"
  USES_TERMINAL
  VERBATIM)
add_custom_target(content ALL DEPENDS ${VSP_CONTENT_STAMP})
