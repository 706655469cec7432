# Shared build helpers: one library per folder, tests beside it in tests/.

set(BOVARIS_FIREBIRD_SYSTEM_ROOT "/usr/lib/x86_64-linux-gnu/firebird/3.0" CACHE PATH
    "The system's Firebird 3 root (plugins, intl, messages)")

# A library made of every .cpp of the folder (not of its tests/).
function(bovaris_library target)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${_src})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# One test program of the folder's tests/*.cpp, labelled for `ctest -L label`.
# Either bovaris_tests(target label libs...) or, for a folder whose tests lie
# in sub-folders of tests/ too, bovaris_tests(target label SUBDIRS dirs... LIBS libs...).
function(bovaris_tests target label)
  if(NOT BOVARIS_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(_bt "" "" "SUBDIRS;LIBS" ${ARGN})
  if(NOT _bt_SUBDIRS AND NOT _bt_LIBS)
    set(_bt_LIBS ${ARGN})
  endif()
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  foreach(_dir ${_bt_SUBDIRS})
    file(GLOB _dir_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${_dir}/*.cpp)
    list(APPEND _src ${_dir_src})
  endforeach()
  if(NOT _src)
    return()
  endif()
  add_executable(${target} ${_src})
  target_link_libraries(${target} PRIVATE ${_bt_LIBS} GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
    BOVARIS_TEST_FIREBIRD_ROOT="${CMAKE_BINARY_DIR}/firebird_root"
    BOVARIS_BINARY_DIR="${CMAKE_BINARY_DIR}"
    BOVARIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${label}
    DISCOVERY_TIMEOUT 60)
endfunction()

# A folder with firebird.conf (SuperClassic, so several processes open one file)
# and links to the system root's plugins, intl, lib, UDF and messages.
function(bovaris_make_firebird_root dir)
  file(MAKE_DIRECTORY ${dir})
  foreach(item plugins intl lib UDF firebird.msg plugins.conf)
    if(EXISTS ${BOVARIS_FIREBIRD_SYSTEM_ROOT}/${item})
      file(CREATE_LINK ${BOVARIS_FIREBIRD_SYSTEM_ROOT}/${item} ${dir}/${item} SYMBOLIC)
    endif()
  endforeach()
  file(WRITE ${dir}/firebird.conf
    "ServerMode = SuperClassic\nUdfAccess = Restrict UDF\nProviders = Remote, Engine12, Loopback\n")
endfunction()
