# The synchronisation pass between real data folders and the stand-in.
vantrel_test(test_syncengine SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_syncengine.cpp
  LIBS vantrel_cloud Qt6::Network LABELS cloud)
