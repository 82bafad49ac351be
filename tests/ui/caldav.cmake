# The CalDAV account's controller: gathering of passes, the words for a
# refused connection, what a pass changed for the store (no server needed).
vantrel_test(test_caldavcontroller SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_caldavcontroller.cpp LIBS vantrel_ui)
