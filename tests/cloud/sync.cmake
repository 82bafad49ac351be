# The synchronisation pass between real data folders and the stand-in, and
# the command line's pass beside the program's.
vantrel_test(test_syncengine SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_syncengine.cpp
  LIBS vantrel_cloud Qt6::Network LABELS cloud)
if(TARGET vantrel)
  add_dependencies(test_syncengine vantrel)
  target_compile_definitions(test_syncengine PRIVATE VANTREL_CLI_PATH="$<TARGET_FILE:vantrel>")
endif()
# Passes of changes against the full pass over a long seeded random sequence
# of edits on two devices.
vantrel_test(test_syncconverge SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_syncconverge.cpp
  LIBS vantrel_cloud Qt6::Network LABELS cloud)
