# The Windows build (mingw-w64, see mingw-w64-x86_64.cmake): no Qt, no
# sanitizers, and the header-only libraries and GoogleTest taken from the
# host's packages.

if(TIDELOAD_SANITIZE)
  message(FATAL_ERROR "mingw-w64 has no sanitizers: configure the Windows build without TIDELOAD_SANITIZE")
endif()
# Qt 6 for mingw is not packaged; the Windows window is a renderer of its own.
set(TIDELOAD_BUILD_GUI OFF)
# Resources (icons, version information, the manifest) go into programs of
# several folders: the language is enabled at the top.
enable_language(RC)

# CLI11 and nlohmann-json are header-only. The host's /usr/include must not
# reach the mingw compiler (its C library headers would shadow mingw's), so
# only their own folders are linked into one of ours.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(folder IN ITEMS CLI nlohmann)
  if(NOT EXISTS ${host_headers}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${host_headers}/${folder} SYMBOLIC)
  endif()
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${host_headers})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${host_headers})
# find_package then finds the targets made and adds nothing.
set(CLI11_DIR /usr/share/cmake/CLI11 CACHE PATH "")
set(nlohmann_json_DIR /usr/share/cmake/nlohmann_json CACHE PATH "")

# GoogleTest from its sources, built for Windows beside our code.
if(TIDELOAD_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Recent sources name their targets GTest::* themselves.
  foreach(library IN ITEMS gtest gtest_main gmock)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
endif()
