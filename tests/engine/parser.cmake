vantrel_test(test_quickentry SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_quickentry.cpp LIBS vantrel_engine)
