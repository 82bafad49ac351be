# The desktop program signed in against the stand-in: the desktop of
# tests/host/desktop-env.sh around the back end of cloud-env.sh.
if(TARGET vantrel-app-testcontrol AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/cloud-env.sh)
  add_executable(test_desktopcloud ${CMAKE_CURRENT_LIST_DIR}/test_desktopcloud.cpp)
  target_link_libraries(test_desktopcloud PRIVATE Qt6::Test Qt6::Network vantrel_cloud)
  set_target_properties(test_desktopcloud PROPERTIES AUTOMOC ON)
  target_compile_definitions(test_desktopcloud PRIVATE VANTREL_APP_PATH="$<TARGET_FILE:vantrel-app-testcontrol>")
  add_dependencies(test_desktopcloud vantrel-app-testcontrol)
  add_test(NAME test_desktopcloud
           COMMAND ${CMAKE_SOURCE_DIR}/tests/host/desktop-env.sh
                   ${CMAKE_CURRENT_LIST_DIR}/cloud-env.sh $<TARGET_FILE:test_desktopcloud>)
  set_tests_properties(test_desktopcloud PROPERTIES LABELS desktop TIMEOUT 600 RUN_SERIAL TRUE
    ENVIRONMENT "TZ=Europe/Rome;LANG=C.UTF-8;LC_ALL=C.UTF-8")
endif()
