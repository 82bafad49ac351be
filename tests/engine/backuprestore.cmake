vantrel_test(test_backuprestore SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_backuprestore.cpp ${_engine_test_fixture}
  LIBS vantrel_engine)
