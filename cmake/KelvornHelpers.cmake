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

# kelvorn_test(<name> SOURCES ... [LINKS ...] [LABEL model|widget|cli|fuzz-replay])
# One Qt Test executable, registered with CTest. Tests run in the staged folder under the
# offscreen platform, so the runtime resources resolve exactly as in the program. Without LABEL
# the folder and links give its label (see kelvorn_test_properties).
function(kelvorn_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test kelvorn_testsupport ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(${name} kelvorn_stage)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${KELVORN_STAGE_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELVORN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  kelvorn_test_properties(${name} ${ARG_LABEL})
endfunction()

# kelvorn_test_properties(<test> [label])
# Every CTest test carries one label, `model`, `widget`, `cli` or `fuzz-replay` (ctest -L model), and
# the timeout of its label unless it has its own. kelvorn_test calls this; a test added with a plain
# add_test() calls it right after, in the same folder. Without a label given, tests/cli is `cli`,
# tests/fuzz `fuzz-replay`, and any other test is `widget` when its program links Qt Widgets, `model`
# when it does not (a test that is not a target of its own: by folder, model/ and the data library).
function(kelvorn_test_properties test)
  set(label "")
  if(ARGC GREATER 1)
    set(label "${ARGV1}")
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  if(label)
  elseif(folder MATCHES "^cli(/|$)")
    set(label cli)
  elseif(folder MATCHES "^fuzz(/|$)")
    set(label fuzz-replay)
  elseif(TARGET ${test})
    _kelvorn_links_to(uses_widgets ${test} Qt6::Widgets)
    if(uses_widgets)
      set(label widget)
    else()
      set(label model)
    endif()
  elseif(folder MATCHES "^Quillane(/|$)|(^|/)model(/|$)|^BraskXlsx/xlsx(/|$)")
    set(label model)
  else()
    set(label widget)
  endif()
  # Seconds a test may run; the sanitizer build runs several times slower.
  set(timeout_model 60)
  set(timeout_cli 120)
  set(timeout_widget 300)
  set(timeout_fuzz-replay 300)
  set(timeout_portability 900)
  if(NOT DEFINED timeout_${label})
    message(FATAL_ERROR "Test ${test}: unknown label '${label}' (model, widget, cli, fuzz-replay or portability)")
  endif()
  set(timeout ${timeout_${label}})
  if(KELVORN_SANITIZE OR KELVORN_FUZZ)
    math(EXPR timeout "${timeout} * 5")
  endif()
  set_tests_properties(${test} PROPERTIES LABELS ${label})
  get_test_property(${test} TIMEOUT own_timeout)
  if(NOT own_timeout)
    set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout})
  endif()
  set_property(GLOBAL APPEND PROPERTY KELVORN_LABELLED_TESTS ${test})
endfunction()

# Stops the configuration when a test below `dir` was added without kelvorn_test_properties().
function(kelvorn_check_test_labels dir)
  get_property(labelled GLOBAL PROPERTY KELVORN_LABELLED_TESTS)
  get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
  foreach(test ${tests})
    if(NOT test IN_LIST labelled)
      message(FATAL_ERROR "Test ${test} (${dir}) has no label: add it with kelvorn_test(), or call "
        "kelvorn_test_properties(${test} [label]) after its add_test()")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    kelvorn_check_test_labels(${subdir})
  endforeach()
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

# Precompiled headers. The Qt and standard headers that nearly every file includes are parsed once
# per kind of code instead of once per file: one header for the model code (Qt Core and the standard
# library), one for widget code (the same plus Qt Widgets, so model code cannot lean on widgets
# unseen), one for the tests (all of Qt Core, which <QtTest> pulls in, and the widget headers).
# Each host is a small object library; kelvorn_finish_targets() points every other target at one.
# QtTest itself stays out: its headers read per-test macros (the test's folders).
# Test programs are optimised less than the code they test (-O1 in an optimised build): their own
# code gains nothing from more, and it compiles a quarter faster.
set(KELVORN_TEST_OPTIMIZE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)

function(kelvorn_precompiled_header_hosts)
  if(NOT KELVORN_PCH)
    return()
  endif()
  # ccache caches compilations that make or use a precompiled header only with these settings.
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache" AND NOT CMAKE_CXX_COMPILER_LAUNCHER MATCHES "SLOPPINESS")
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
        ${CMAKE_CXX_COMPILER_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER} PARENT_SCOPE)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  endif()
  set(standard <algorithm> <array> <cstdint> <functional> <limits> <map> <memory> <optional> <stdexcept>
      <string> <utility> <vector>)
  set(core <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QDirIterator> <QFile> <QFileInfo> <QHash>
      <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList> <QMap> <QObject> <QPair>
      <QRegularExpression> <QSet> <QString> <QStringList> <QTemporaryDir> <QVector>)
  set(widgets <QApplication> <QCheckBox> <QComboBox> <QFileDialog> <QFrame> <QHBoxLayout> <QIcon> <QLabel>
      <QLineEdit> <QMessageBox> <QPlainTextEdit> <QPushButton> <QScrollArea> <QSpinBox> <QTextEdit>
      <QVBoxLayout> <QWidget>)
  set(host_sources ${CMAKE_SOURCE_DIR}/cmake/pchhost.cpp)
  # C++ only; each header wrapped on its own, as a ">" in the middle would end the expression.
  list(TRANSFORM standard REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
  list(TRANSFORM core REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
  list(TRANSFORM widgets REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
  add_library(kelvorn_pch_model OBJECT ${host_sources})
  target_link_libraries(kelvorn_pch_model PRIVATE Qt6::Core)
  target_precompile_headers(kelvorn_pch_model PRIVATE ${standard} ${core})
  add_library(kelvorn_pch_widgets OBJECT ${host_sources})
  target_link_libraries(kelvorn_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(kelvorn_pch_widgets PRIVATE ${standard} ${core} ${widgets})
  # GCC takes a header only where the file defines every macro the header was made with: the tests'
  # header is made with Qt Core's alone, so that tests without widgets (or without Qt Gui) use it too.
  add_library(kelvorn_pch_test OBJECT ${host_sources})
  target_link_libraries(kelvorn_pch_test PRIVATE Qt6::Core)
  target_compile_options(kelvorn_pch_test PRIVATE ${KELVORN_TEST_OPTIMIZE})
  target_include_directories(kelvorn_pch_test SYSTEM PRIVATE
    $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
  target_precompile_headers(kelvorn_pch_test PRIVATE ${standard} "$<$<COMPILE_LANGUAGE:CXX>:<QtCore/QtCore>>"
    ${widgets})
endfunction()

# Whether a target reaches Qt Widgets (or, with "Qt6::Core", Qt at all) through its links.
function(_kelvorn_links_to out target wanted)
  set(found FALSE)
  set(seen "")
  set(queue ${target})
  while(queue AND NOT found)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    if(current STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(current STREQUAL target)
      get_target_property(own ${current} LINK_LIBRARIES)
      list(APPEND links ${own})
    endif()
    foreach(link ${links})
      # Link items may be generator expressions ($<LINK_ONLY:...>); the plain target name is enough.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Gives every target of the tree below `dir` its warnings and its precompiled header, whichever
# folder declared it. Product code is compiled with -Wall -Wextra (and -Werror with KELVORN_WERROR);
# tests, benchmarks and the fuzz harnesses keep their own flags.
function(kelvorn_finish_targets dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$" OR target MATCHES "^kelvorn_pch_")
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    string(REGEX MATCH "^[^/]*" top "${rel}")
    set(product TRUE)
    if(top MATCHES "^(tests|bench|fuzz)$")
      set(product FALSE)
    endif()
    if(product)
      get_target_property(options ${target} COMPILE_OPTIONS)
      if(NOT "-Wall" IN_LIST options)
        target_compile_options(${target} PRIVATE -Wall -Wextra)
      endif()
      if(KELVORN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
        # Code that moc generates is not ours to fix.
        get_target_property(binary_dir ${target} BINARY_DIR)
        set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
          TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -Wno-error)
      endif()
    endif()
    if(top STREQUAL "tests")
      target_compile_options(${target} PRIVATE ${KELVORN_TEST_OPTIMIZE})
    endif()
    if(KELVORN_PCH)
      get_target_property(own_pch ${target} PRECOMPILE_HEADERS)
      get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
      _kelvorn_links_to(uses_qt ${target} Qt6::Core)
      if(uses_qt AND NOT own_pch AND NOT reused)
        _kelvorn_links_to(uses_widgets ${target} Qt6::Widgets)
        if(top STREQUAL "tests")
          set(kind test)
        elseif(uses_widgets)
          set(kind widgets)
        else()
          set(kind model)
        endif()
        target_precompile_headers(${target} REUSE_FROM kelvorn_pch_${kind})
        if(kind STREQUAL "test")
          # A test includes its own moc output, so the file moc leaves for the target is empty.
          get_target_property(binary_dir ${target} BINARY_DIR)
          set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
            TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    kelvorn_finish_targets(${subdir})
  endforeach()
endfunction()
