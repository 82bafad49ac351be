# The date and time pickers: the month grid they share with the calendar.
vantrel_test(tst_monthgrid SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_monthgrid.cpp LIBS vantrel_ui)
vantrel_test(tst_pickers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pickers.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_sidebar_fixture.h
  LIBS vantrel_ui)
target_include_directories(tst_pickers PRIVATE ${CMAKE_CURRENT_LIST_DIR})
