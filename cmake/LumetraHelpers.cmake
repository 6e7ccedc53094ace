# One static library per engine folder: a folder's sources are picked up by glob, so adding a file needs no
# edit here. A folder without sources yet makes no library. Each library names the engine libraries and
# system packages it uses.
include(FindPkgConfig)

# lumetra_include_floor(TARGET PATH DIR): TARGET's headers are included as "PATH/name.h" (PATH such as
# core/base or app/editor) through an include root of its own that holds only that folder, as a link to DIR.
# A target sees the roots of the libraries it links, so a folder reaches only the folders it declares: an
# include of any other fails to build.
function(lumetra_include_floor target path dir)
  string(REPLACE "/" "-" root_name ${path})
  set(root ${PROJECT_BINARY_DIR}/include-floors/${root_name})
  get_filename_component(parent ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${path})
    file(CREATE_LINK ${dir} ${root}/${path} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# lumetra_core_module(folder DEPS lib...)
function(lumetra_core_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(lumetra_${name} STATIC ${sources})
  lumetra_include_floor(lumetra_${name} core/${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  target_include_directories(lumetra_${name} PUBLIC ${PROJECT_BINARY_DIR}/generated)
  set(deps)
  foreach(dep ${ARG_DEPS})
    # Engine libraries of folders without sources yet are skipped; everything else is linked as given.
    if(dep MATCHES "^lumetra_" AND NOT TARGET ${dep})
      continue()
    endif()
    list(APPEND deps ${dep})
  endforeach()
  target_link_libraries(lumetra_${name} PUBLIC ${deps})
  set_property(GLOBAL APPEND PROPERTY LUMETRA_CORE_LIBRARIES lumetra_${name})
endfunction()

# lumetra_test(NAME DEPS lib...): tests/NAME/*.cpp as one GoogleTest program.
function(lumetra_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    LUMETRA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    LUMETRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LUMETRA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The caches a run keeps (font lookups, thumbnails) go to the build tree: a test reads nothing of the
  # machine's user.
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit
    ENVIRONMENT "XDG_CACHE_HOME=${PROJECT_BINARY_DIR}/test-cache/${name}")
endfunction()
