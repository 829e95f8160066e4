# With Ninja, moc's dependency file only lists the headers it saw last time, so
# a header added to a globbed target would not be moc'ed. This writes the
# target's source list to a file that changes only when the list does, and
# makes the target's autogen step depend on it.
function(ambrel_autogen_tracks_sources target)
  get_target_property(sources ${target} SOURCES)
  string(REPLACE ";" "\n" content "${sources}")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${content}\n")
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${list_file})
endfunction()
