# The mapping between tasks and iCalendar components, and .ics files.
vantrel_test(test_icalmapping SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_icalmapping.cpp LIBS vantrel_caldav)
