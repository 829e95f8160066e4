# With Ninja, moc's dependency file only lists the headers it saw last time, and
# a target's autogen step does not rerun when a globbed header is added. This
# keeps the target's source list in a file and, when the list changed since the
# last configure, drops the autogen time stamp so that moc runs again.
function(ambrel_autogen_tracks_sources target)
  get_target_property(sources ${target} SOURCES)
  string(REPLACE ";" "\n" content "${sources}")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL "${content}\n")
    file(WRITE ${list_file} "${content}\n")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
