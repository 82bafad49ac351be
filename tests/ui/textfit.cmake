# Every screen in the five languages: texts that fit.
vantrel_test(tst_textfit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_textfit.cpp
  LIBS vantrel_ui vantrel_uiplugin)
