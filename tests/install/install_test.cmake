# Installs the build into a fresh prefix and runs the installed kelvorn-cli from a folder that holds
# nothing of the program: it must find its data in <prefix>/share/kelvorn.
# -DBUILD_DIR=... -DWORK_DIR=...
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(elsewhere ${WORK_DIR}/elsewhere)
file(MAKE_DIRECTORY ${elsewhere})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${error}")
endif()
foreach(file bin/Kelvorn bin/kelvorn-cli share/kelvorn/Resources/folder.png share/kelvorn/Quillane/Resources/sysfnt.txt
             share/kelvorn/ToolUpdate/list.json share/applications/kelvorn.desktop
             share/icons/hicolor/48x48/apps/kelvorn.png)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the install has no ${file}")
  endif()
endforeach()

execute_process(COMMAND ${prefix}/bin/kelvorn-cli --version WORKING_DIRECTORY ${elsewhere}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT out MATCHES "^kelvorn-cli [0-9]+\\.[0-9]+\\.[0-9]+( \\([0-9a-f]+\\))?\n$")
  message(FATAL_ERROR "kelvorn-cli --version: status ${result}, output '${out}', errors '${error}'")
endif()

# A command that needs the game data resources (the font table).
execute_process(COMMAND ${prefix}/bin/kelvorn-cli text encode Squall WORKING_DIRECTORY ${elsewhere}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT out MATCHES "^[0-9a-f]+\n$" OR NOT error STREQUAL "")
  message(FATAL_ERROR "kelvorn-cli text encode from another folder: status ${result}, output '${out}', errors '${error}'")
endif()

# The hub answers --version without a display, from the same folder.
execute_process(COMMAND ${prefix}/bin/Kelvorn --version WORKING_DIRECTORY ${elsewhere}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT out MATCHES "^Kelvorn [0-9]+\\.[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "Kelvorn --version: status ${result}, output '${out}', errors '${error}'")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "installed tree runs from ${elsewhere}")
