# The application frame: Theme, the frame's timers, the quick-add form, and
# the QML tests of the frame, the quick-add window and the confirmation dialog.
vantrel_test(test_frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_frame.cpp
  LIBS vantrel_ui vantrel_uiplugin)
target_sources(test_frame PRIVATE ${CMAKE_CURRENT_LIST_DIR}/quicktestsetup.cpp ${CMAKE_CURRENT_LIST_DIR}/quicktestsetup.h)
target_include_directories(test_frame PRIVATE ${CMAKE_CURRENT_LIST_DIR})

vantrel_test(test_frame_qml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_frame_qml.cpp
          ${CMAKE_CURRENT_LIST_DIR}/quicktestsetup.cpp ${CMAKE_CURRENT_LIST_DIR}/quicktestsetup.h
  LIBS vantrel_ui vantrel_uiplugin Qt6::QuickTest)
target_compile_definitions(test_frame_qml PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}/tst_frame.qml")
target_include_directories(test_frame_qml PRIVATE ${CMAKE_CURRENT_LIST_DIR})
