vantrel_test(test_search SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_search.cpp LIBS vantrel_engine)
