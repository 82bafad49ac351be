# Every screen in the five languages: texts that fit.
vantrel_test(test_textfit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_textfit.cpp
  LIBS vantrel_ui vantrel_uiplugin)
