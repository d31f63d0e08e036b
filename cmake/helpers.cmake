# Small helpers shared by the layer, the tests and the benchmarks.

set(TW_PLATFORM_DIR ${CMAKE_SOURCE_DIR}/platform)

# tw_layer(NAME DIR <folder> [DEPS <targets>...] [LIBS <system libs>...])
# One static library per layer folder, made of every .cpp in it (not in
# subfolders, which are separate concerns such as display/x11).
function(tw_layer name)
  cmake_parse_arguments(L "" "DIR" "DEPS;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${L_DIR}/*.cpp)
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${TW_PLATFORM_DIR}/include ${TW_PLATFORM_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPS} ${L_LIBS})
endfunction()

# tw_test(NAME [DIR <folder>] [SOURCES ...] [LIBS <targets>...])
# One GoogleTest executable; every test case runs in a process of its own,
# so the program's and the layer's global state start fresh for each.
function(tw_test name)
  cmake_parse_arguments(T "" "DIR" "SOURCES;LIBS" ${ARGN})
  set(srcs ${T_SOURCES})
  if(T_DIR)
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
    list(APPEND srcs ${dir_srcs})
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TW_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TW_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TINTWELL_DISPLAY=headless" TIMEOUT 120)
endfunction()
