# The cloud account's own pieces without a server: configuration rules, PKCE,
# token expiry.
vantrel_test(test_cloudconfig SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cloudconfig.cpp LIBS vantrel_cloud)
# Against the stand-in of the hosted back end (tests/cloud/cloud-env.sh).
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/cloud-env.sh)
  vantrel_test(test_cloudtables SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cloudtables.cpp
    LIBS vantrel_cloud Qt6::Network LABELS cloud)
  vantrel_test(test_cloudaccount SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cloudaccount.cpp
    LIBS vantrel_cloud Qt6::Network LABELS cloud)
  # The command line is run as the user runs it: one process per command.
  if(TARGET vantrel)
    add_dependencies(test_cloudaccount vantrel)
    target_compile_definitions(test_cloudaccount PRIVATE VANTREL_CLI_PATH="$<TARGET_FILE:vantrel>")
  endif()
endif()
