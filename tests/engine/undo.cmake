vantrel_test(test_undo SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_undo.cpp ${_engine_test_fixture} LIBS vantrel_engine)
