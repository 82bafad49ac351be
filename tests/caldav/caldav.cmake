# The mapping between tasks and iCalendar components, and .ics files.
vantrel_test(test_icalmapping SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_icalmapping.cpp LIBS vantrel_caldav)
# `vantrel export --ics` and `vantrel import --ics` as separate processes.
if(TARGET vantrel)
  vantrel_test(test_icscli SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_icscli.cpp LIBS Qt6::Core)
  add_dependencies(test_icscli vantrel)
  target_compile_definitions(test_icscli PRIVATE VANTREL_CLI_PATH="$<TARGET_FILE:vantrel>")
endif()
