# pv_add_library(name SOURCES ... [DEPS ...])  — one library per folder.
function(pv_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# pv_add_test(name SOURCES ... [DEPS ...]) — a GoogleTest program registered with CTest.
function(pv_add_test name)
  # SERIAL: the tests run alone, for those whose timing a desktop under full load would upset
  # (window managers answering focus requests). The properties are handed on as one flat list, so
  # no value among them may hold a list of its own: a second ENVIRONMENT entry would swallow the
  # RUN_SERIAL that follows it.
  cmake_parse_arguments(A "SERIAL" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock pv_test_main)
  set(serial)
  if(A_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT PV_BACKEND=headless ${serial})
endfunction()
