vantrel_test(test_recordstore SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_recordstore.cpp LIBS vantrel_storage)
vantrel_test(test_initdatabase SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_initdatabase.cpp LIBS vantrel_storage)
vantrel_test(test_backup SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_backup.cpp LIBS vantrel_storage)
vantrel_test(test_synctracking SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_synctracking.cpp LIBS vantrel_storage)
