set(_engine_test_fixture ${CMAKE_SOURCE_DIR}/tests/support/storefixture.h)
foreach(_t appstore appstore_tasklist reminders pomodoro quickadd)
  vantrel_test(test_${_t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_${_t}.cpp ${_engine_test_fixture} LIBS vantrel_engine)
endforeach()
