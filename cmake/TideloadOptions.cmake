# Compiler settings shared by every target of our own code.
add_library(tideload_options INTERFACE)
target_compile_options(tideload_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast)
if(TIDELOAD_WERROR)
  target_compile_options(tideload_options INTERFACE -Werror)
endif()
target_include_directories(tideload_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(tideload_options INTERFACE
  TIDELOAD_MAKER_URL="${TIDELOAD_MAKER_URL}")

if(TIDELOAD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A static library made of every .cpp in the calling folder, linked to the
# libraries named after it. A folder that holds only headers so far gives an
# interface library, so the build stays whole while a subsystem grows.
function(tideload_folder_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC tideload_options ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE tideload_options ${ARGN})
  endif()
endfunction()

# One test program per tests/<folder>, made of every *_test.cpp in it.
function(tideload_folder_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE tideload_options GTest::gtest GTest::gtest_main GTest::gmock ${ARGN})
  target_compile_definitions(${name} PRIVATE
    TIDELOAD_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    TIDELOAD_CORPUS="${PROJECT_SOURCE_DIR}/../shared/corpus"
    TIDELOAD_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
