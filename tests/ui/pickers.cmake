# The date and time pickers: the month grid they share with the calendar.
vantrel_test(test_monthgrid SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_monthgrid.cpp LIBS vantrel_ui)
vantrel_test(test_pickers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_pickers.cpp ${CMAKE_CURRENT_LIST_DIR}/test_sidebar_fixture.h
  LIBS vantrel_ui)
target_include_directories(test_pickers PRIVATE ${CMAKE_CURRENT_LIST_DIR})
