# tideload_version.h: the project's version for the programs' --version, on
# the include path of every target of our own code (through tideload_options).
configure_file(${CMAKE_CURRENT_LIST_DIR}/tideload_version.h.in
               ${PROJECT_BINARY_DIR}/generated/tideload_version.h @ONLY)
target_include_directories(tideload_options INTERFACE ${PROJECT_BINARY_DIR}/generated)
