# One helper per kind of target keeps each folder's CMakeLists.txt a short list of files.

# kelvorn_library(<name> SOURCES ... [LINKS ...])
# A static library whose folder is its public include folder.
function(kelvorn_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# kelvorn_test(<name> SOURCES ... [LINKS ...])
# One Qt Test executable, registered with CTest. Tests run in the staged folder under the
# offscreen platform, so the runtime resources resolve exactly as in the program.
function(kelvorn_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test kelvorn_testsupport ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(${name} kelvorn_stage)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${KELVORN_STAGE_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELVORN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# kelvorn_bench(<name> SOURCES ... [LINKS ...])
function(kelvorn_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(${name} kelvorn_stage)
endfunction()

# Copies the runtime folders kept in the source tree next to the binaries.
function(kelvorn_stage_runtime)
  add_custom_target(kelvorn_stage ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVORN_STAGE_DIR}/logs
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/Resources ${KELVORN_STAGE_DIR}/Resources
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/Quillane/Resources ${KELVORN_STAGE_DIR}/Quillane/Resources
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVORN_STAGE_DIR}/ToolUpdate
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/ToolUpdate/list.json ${KELVORN_STAGE_DIR}/ToolUpdate/list.json
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/README.md ${KELVORN_STAGE_DIR}/README.md
    COMMENT "Staging runtime folders in ${KELVORN_STAGE_DIR}"
    VERBATIM)
endfunction()
