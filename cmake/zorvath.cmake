# zorvath_library(NAME DIR [DEPS...]): one static library per source folder,
# made of every .cpp/.c in that folder. Folders own their sources, so adding a
# file never needs a CMake edit that several people would fight over.
function(zorvath_library name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# add_subdirectory for every immediate child folder of the current one that
# has its own CMakeLists.txt (tests, tools, benches and fuzzers are grouped so).
function(zorvath_add_child_dirs)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_c ${_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_c} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_c}/CMakeLists.txt)
      add_subdirectory(${_c})
    endif()
  endforeach()
endfunction()

# zorvath_gtest(NAME SOURCES... LIBS ... [DISPLAY]): a GoogleTest executable
# registered with CTest. DISPLAY tests need an X server; the test driver runs
# them under xvfb-run when no DISPLAY is set.
function(zorvath_gtest name)
  cmake_parse_arguments(T "DISPLAY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZORVATH_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZORVATH_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(T_DISPLAY)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-display.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS display ENVIRONMENT "SDL_AUDIODRIVER=dummy;LIBGL_ALWAYS_SOFTWARE=1;ZORVATH_WINDOWED=1;ZORVATH_NO_DIALOG=1")
  else()
    add_test(NAME ${name} COMMAND ${name})
    # A fatal error must never wait for someone to close a notice.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "ZORVATH_NO_DIALOG=1")
  endif()
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} TIMEOUT 600)
endfunction()

# --- data.pak -------------------------------------------------------------
# Generators write their outputs below ZORVATH_PAK_STAGE (the tree that becomes
# the archive, so paths there start with "data/") and register each output
# file with zorvath_pak_files(); data/CMakeLists.txt packs them all into
# data.pak once every folder has been read.
set(ZORVATH_PAK_STAGE ${PROJECT_BINARY_DIR}/pak CACHE INTERNAL "")
# Files that the program reads from disk rather than from the archive
# (the language files) are staged under ZORVATH_DISK_STAGE/data/.
set(ZORVATH_DISK_STAGE ${PROJECT_BINARY_DIR}/data/disk CACHE INTERNAL "")
function(zorvath_pak_files)
  set_property(GLOBAL APPEND PROPERTY ZORVATH_PAK_INPUTS ${ARGN})
endfunction()
function(zorvath_disk_files)
  set_property(GLOBAL APPEND PROPERTY ZORVATH_DISK_INPUTS ${ARGN})
endfunction()

# --- fuzzers ----------------------------------------------------------------
# zorvath_fuzzer(NAME SOURCES... LIBS ...): a libFuzzer binary in fuzz/bin.
function(zorvath_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz/bin)
endfunction()
