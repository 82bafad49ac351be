# The desktop host's unit tests (offscreen).
vantrel_test(test_hostcommands SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_hostcommands.cpp LIBS vantrel_host)
vantrel_test(test_windows SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_windows.cpp LIBS vantrel_host)
vantrel_test(test_backupexport SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_backupexport.cpp LIBS vantrel_host)
vantrel_test(test_dialogs SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dialogs.cpp LIBS vantrel_host vantrel_uiplugin)
vantrel_test(test_databasewatcher SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_databasewatcher.cpp LIBS vantrel_host)
