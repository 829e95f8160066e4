# ambrel_add_gtest(<name> SOURCES ... [LIBS ...])
# Every discovered test runs in its own process (singletons live once per process),
# headless, with its own runtime folder.
function(ambrel_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ambrel_test_support Qt5::Core Qt5::Widgets Qt5::Test ${ARG_LIBS})
  ambrel_autogen_tracks_sources(${name})
  # Test names carry the parameter's name, never gtest's printed value (byte dumps that change
  # between listings).
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 LABELS ${name}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;AMBREL_TEST_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
