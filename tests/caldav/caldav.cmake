# The mapping between tasks and iCalendar components, and .ics files.
vantrel_test(test_icalmapping SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_icalmapping.cpp LIBS vantrel_caldav)
# `vantrel export --ics` and `vantrel import --ics` as separate processes.
if(TARGET vantrel)
  vantrel_test(test_icscli SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_icscli.cpp LIBS Qt6::Core)
  add_dependencies(test_icscli vantrel)
  target_compile_definitions(test_icscli PRIVATE VANTREL_CLI_PATH="$<TARGET_FILE:vantrel>")
endif()
# Sync against a real Radicale on the loopback, python3-caldav as the other
# device, the keychain on a private D-Bus: tests/caldav/caldav-env.sh.
if(TARGET vantrel)
  add_executable(test_caldavsync ${CMAKE_CURRENT_LIST_DIR}/test_caldavsync.cpp)
  target_link_libraries(test_caldavsync PRIVATE Qt6::Test vantrel_caldav)
  set_target_properties(test_caldavsync PROPERTIES AUTOMOC ON)
  add_dependencies(test_caldavsync vantrel)
  target_compile_definitions(test_caldavsync PRIVATE VANTREL_CLI_PATH="$<TARGET_FILE:vantrel>"
                             DEVICE_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/device.py")
  add_test(NAME test_caldavsync COMMAND ${CMAKE_CURRENT_LIST_DIR}/caldav-env.sh $<TARGET_FILE:test_caldavsync>)
  set_tests_properties(test_caldavsync PROPERTIES LABELS cloud TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Rome;LANG=C.UTF-8;LC_ALL=C.UTF-8")
endif()
# The account in the real window: the form, the quick-add window and Sync,
# against Radicale on the headless desktop, read over AT-SPI.
if(TARGET vantrel-app AND TARGET vantrel)
  add_test(NAME test_caldavwindow
           COMMAND ${CMAKE_SOURCE_DIR}/tests/host/desktop-env.sh ${CMAKE_CURRENT_LIST_DIR}/caldav-env.sh
                   ${CMAKE_SOURCE_DIR}/tests/host/accessibility-run.sh ${CMAKE_CURRENT_LIST_DIR}/caldav_window.py
                   $<TARGET_FILE:vantrel-app> $<TARGET_FILE:vantrel>)
  set_tests_properties(test_caldavwindow PROPERTIES LABELS desktop TIMEOUT 300 RUN_SERIAL TRUE
    ENVIRONMENT "TZ=Europe/Rome;LANG=C.UTF-8;LC_ALL=C.UTF-8")
endif()
# The window's controller on a real store against Radicale: lists made,
# renamed and deleted here, the conflict notice, a server that makes no lists.
if(TARGET vantrel_ui)
  add_executable(test_caldavwindowsync ${CMAKE_CURRENT_LIST_DIR}/test_caldavwindowsync.cpp)
  target_link_libraries(test_caldavwindowsync PRIVATE vantrel_testsupport vantrel_ui Qt6::Test)
  set_target_properties(test_caldavwindowsync PROPERTIES AUTOMOC ON)
  target_compile_definitions(test_caldavwindowsync PRIVATE DEVICE_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/device.py")
  add_test(NAME test_caldavwindowsync COMMAND ${CMAKE_CURRENT_LIST_DIR}/caldav-env.sh $<TARGET_FILE:test_caldavwindowsync>)
  set_tests_properties(test_caldavwindowsync PROPERTIES LABELS cloud TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Rome;LANG=C.UTF-8;LC_ALL=C.UTF-8")
endif()
