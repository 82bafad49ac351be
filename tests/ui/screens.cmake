# The main window's screens: sidebar, task list and add form, detail panel and
# focus timer. View-model tables in C++, gestures in QML on the real services.
foreach(_t test_sidebar test_tasklist test_taskdetail test_focus)
  vantrel_test(${_t}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_t}.cpp ${CMAKE_CURRENT_LIST_DIR}/test_sidebar_fixture.h
    LIBS vantrel_ui)
  target_include_directories(${_t} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endforeach()

vantrel_test(test_tasklist_qml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_tasklist_qml.cpp
          ${CMAKE_CURRENT_LIST_DIR}/quicktestsetup.cpp ${CMAKE_CURRENT_LIST_DIR}/quicktestsetup.h
  LIBS vantrel_ui vantrel_uiplugin Qt6::QuickTest)
target_compile_definitions(test_tasklist_qml PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}/screens_qml")
target_include_directories(test_tasklist_qml PRIVATE ${CMAKE_CURRENT_LIST_DIR})
