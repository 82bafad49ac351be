vantrel_test(test_cli SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli.cpp LIBS vantrel_cli)
# The vantrel program itself, started as separate processes.
vantrel_test(test_cli_process SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli_process.cpp LIBS Qt6::Core)
target_compile_definitions(test_cli_process PRIVATE VANTREL_CLI="$<TARGET_FILE:vantrel>")
add_dependencies(test_cli_process vantrel)
