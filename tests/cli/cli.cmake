vantrel_test(test_cli SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli.cpp LIBS vantrel_cli)
# The commands that are checked as a user runs them: the program itself, one process per call.
if(TARGET vantrel)
  target_compile_definitions(test_cli PRIVATE VANTREL_CLI_PATH="$<TARGET_FILE:vantrel>")
  add_dependencies(test_cli vantrel)
  vantrel_test(test_cli_process SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli_process.cpp LIBS Qt6::Core)
  target_compile_definitions(test_cli_process PRIVATE VANTREL_CLI="$<TARGET_FILE:vantrel>")
  add_dependencies(test_cli_process vantrel)
endif()
