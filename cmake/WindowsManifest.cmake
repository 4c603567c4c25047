# The application manifest (apps/tideload.manifest) goes into every Windows
# program, whichever folder makes it; scripts/check-manifest reads it back
# (the windows_manifests test, scripts/test-packages).
set(TIDELOAD_WINDOWS_PROGRAMS tideload tideboot tideload-cli sbintool nmeadump)
set(manifest ${PROJECT_SOURCE_DIR}/apps/tideload.manifest)
set(manifest_rc ${PROJECT_BINARY_DIR}/manifest.rc)
configure_file(${PROJECT_SOURCE_DIR}/apps/manifest.rc.in ${manifest_rc} @ONLY)

# Adds the manifest to `target` and rebuilds its resource when the manifest changes.
function(tideload_add_manifest target)
  target_sources(${target} PRIVATE ${manifest_rc})
  set_source_files_properties(${manifest_rc} TARGET_DIRECTORY ${target}
                              PROPERTIES OBJECT_DEPENDS ${manifest})
endfunction()

foreach(program IN LISTS TIDELOAD_WINDOWS_PROGRAMS)
  if(TARGET ${program})
    tideload_add_manifest(${program})
  endif()
endforeach()
