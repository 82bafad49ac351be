# screenshot: renders the main or the quick-add window to PNG, headless.
add_executable(screenshot ${CMAKE_CURRENT_LIST_DIR}/screenshot.cpp)
target_link_libraries(screenshot PRIVATE vantrel_ui vantrel_uiplugin Qt6::Gui Qt6::Quick)
set_target_properties(screenshot PROPERTIES AUTOMOC ON)
