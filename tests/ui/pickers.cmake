# The date and time pickers: the month grid they share with the calendar.
vantrel_test(tst_monthgrid SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_monthgrid.cpp LIBS vantrel_ui)
