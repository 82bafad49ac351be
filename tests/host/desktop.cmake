# The desktop tests: the real program on Xvfb with a tray, a notification
# daemon and real key presses, all provided by desktop-env.sh.
if(TARGET vantrel-app AND VANTREL_TEST_CONTROL)
  add_executable(test_desktop ${CMAKE_CURRENT_LIST_DIR}/test_desktop.cpp)
  target_link_libraries(test_desktop PRIVATE Qt6::Test Qt6::Network vantrel_storage)
  set_target_properties(test_desktop PROPERTIES AUTOMOC ON)
  target_compile_definitions(test_desktop PRIVATE VANTREL_APP_PATH="$<TARGET_FILE:vantrel-app>")
  add_dependencies(test_desktop vantrel-app)
  add_test(NAME test_desktop
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop-env.sh $<TARGET_FILE:test_desktop>)
  set_tests_properties(test_desktop PROPERTIES LABELS desktop TIMEOUT 600 RUN_SERIAL TRUE
    ENVIRONMENT "TZ=Europe/Rome;LANG=C.UTF-8;LC_ALL=C.UTF-8")
endif()
