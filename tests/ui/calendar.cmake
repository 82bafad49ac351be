# The calendar: view-model tables (also under time zones far east and west of
# UTC, where a day written out must still name the selected day), and the
# gesture tests with real pointer drags.
vantrel_test(test_calendar
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_calendar.cpp ${CMAKE_CURRENT_LIST_DIR}/test_sidebar_fixture.h
  LIBS vantrel_ui)
target_include_directories(test_calendar PRIVATE ${CMAKE_CURRENT_LIST_DIR})
foreach(_zone Pacific/Kiritimati America/Los_Angeles)
  string(REPLACE "/" "_" _name ${_zone})
  add_test(NAME test_calendar_${_name} COMMAND test_calendar headingNamesTheSelectedDay dayTitleAndLabels navigation)
  set_tests_properties(test_calendar_${_name} PROPERTIES LABELS unit TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=${_zone};LANG=C.UTF-8;LC_ALL=C.UTF-8")
endforeach()

vantrel_test(test_calendar_qml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_calendar_qml.cpp
          ${CMAKE_CURRENT_LIST_DIR}/quicktestsetup.cpp ${CMAKE_CURRENT_LIST_DIR}/quicktestsetup.h
  LIBS vantrel_ui vantrel_uiplugin Qt6::QuickTest)
target_compile_definitions(test_calendar_qml PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}/calendar_qml")
target_include_directories(test_calendar_qml PRIVATE ${CMAKE_CURRENT_LIST_DIR})
