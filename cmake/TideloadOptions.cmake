# Platform files carry their system in their name: posix_* and udev_* are
# built for Linux, win32_* for Windows; every other file for both.
if(WIN32)
  set(TIDELOAD_PLATFORM win32)
  set(tideload_foreign_prefixes posix_ udev_)
else()
  set(TIDELOAD_PLATFORM posix)
  set(tideload_foreign_prefixes win32_)
endif()

# Compiler settings shared by every target of our own code.
add_library(tideload_options INTERFACE)
target_compile_options(tideload_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast)
if(TIDELOAD_WERROR)
  target_compile_options(tideload_options INTERFACE -Werror)
endif()
# GCC's generic x86-64 tuning clears records of 32 bytes to 8 KiB with
# "rep stos", whose start-up costs more than the whole clear. The receive
# path clears several records of 80 to 180 bytes per sentence: up to 256
# bytes they are cleared in place with vector stores (no call), larger ones
# by the C library.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  target_compile_options(tideload_options INTERFACE
    -mmemset-strategy=vector_loop:256:noalign,libcall:-1:noalign)
endif()
# src/platform/<system> holds the few headers that name a system's own
# classes for shared code ("serial/comm_port.h").
target_include_directories(tideload_options INTERFACE ${PROJECT_SOURCE_DIR}/src
                                                      ${PROJECT_SOURCE_DIR}/src/platform/${TIDELOAD_PLATFORM})
target_compile_definitions(tideload_options INTERFACE
  TIDELOAD_MAKER_URL="${TIDELOAD_MAKER_URL}")

if(TIDELOAD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The .cpp files of the calling folder that belong to the system built for.
function(tideload_folder_sources out)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(prefix IN LISTS tideload_foreign_prefixes)
    list(FILTER sources EXCLUDE REGEX "/${prefix}[^/]*$")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# A static library made of every .cpp in the calling folder, linked to the
# libraries named after it. A folder that holds only headers so far gives an
# interface library, so the build stays whole while a subsystem grows.
function(tideload_folder_library name)
  tideload_folder_sources(sources)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC tideload_options ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE tideload_options ${ARGN})
  endif()
endfunction()

# One test program per tests/<folder>, made of every *_test.cpp in it.
# Files named after POSIX_ONLY use what only Linux offers (pseudo-terminals,
# popen) and are left out of the Windows build.
function(tideload_folder_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "POSIX_ONLY")
  tideload_folder_sources(sources)
  if(WIN32)
    foreach(file IN LISTS arg_POSIX_ONLY)
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE tideload_options GTest::gtest GTest::gtest_main GTest::gmock
                                        ${arg_UNPARSED_ARGUMENTS})
  target_compile_definitions(${name} PRIVATE
    TIDELOAD_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    TIDELOAD_CORPUS="${PROJECT_SOURCE_DIR}/../shared/corpus"
    TIDELOAD_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(CMAKE_CROSSCOMPILING)
    # One wine start per program rather than per case.
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
