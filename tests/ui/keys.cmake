# The main window's keyboard: the Tab chain with its focus rings, the
# shortcuts and their sheet, on the real services.
vantrel_test(test_keys_qml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_keys_qml.cpp
          ${CMAKE_CURRENT_LIST_DIR}/quicktestsetup.cpp ${CMAKE_CURRENT_LIST_DIR}/quicktestsetup.h
  LIBS vantrel_ui vantrel_uiplugin Qt6::QuickTest)
target_compile_definitions(test_keys_qml PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}/keys_qml")
target_include_directories(test_keys_qml PRIVATE ${CMAKE_CURRENT_LIST_DIR})
