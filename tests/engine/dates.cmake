vantrel_test(test_dates SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dates.cpp LIBS vantrel_engine)
