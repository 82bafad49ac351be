# The desktop tests: the real program on Xvfb with a tray, a notification
# daemon and real key presses, all provided by desktop-env.sh.
if(TARGET vantrel-app-testcontrol)
  add_executable(test_desktop ${CMAKE_CURRENT_LIST_DIR}/test_desktop.cpp)
  target_link_libraries(test_desktop PRIVATE Qt6::Test Qt6::Network vantrel_storage)
  set_target_properties(test_desktop PROPERTIES AUTOMOC ON)
  target_compile_definitions(test_desktop PRIVATE VANTREL_APP_PATH="$<TARGET_FILE:vantrel-app-testcontrol>")
  add_dependencies(test_desktop vantrel-app-testcontrol)
  add_test(NAME test_desktop
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop-env.sh $<TARGET_FILE:test_desktop>)
  set_tests_properties(test_desktop PROPERTIES LABELS desktop TIMEOUT 600 RUN_SERIAL TRUE
    ENVIRONMENT "TZ=Europe/Rome;LANG=C.UTF-8;LC_ALL=C.UTF-8")
endif()

# The main window as a screen reader sees it: the accessibility tree over
# AT-SPI, walked by name and role in the interface language.
if(TARGET vantrel-app AND TARGET vantrel)
  add_test(NAME test_accessibility
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop-env.sh ${CMAKE_CURRENT_LIST_DIR}/accessibility-run.sh
                   $<TARGET_FILE:vantrel-app> $<TARGET_FILE:vantrel>)
  set_tests_properties(test_accessibility PROPERTIES LABELS desktop TIMEOUT 300 RUN_SERIAL TRUE
    ENVIRONMENT "TZ=Europe/Rome;LANG=C.UTF-8;LC_ALL=C.UTF-8")
endif()
