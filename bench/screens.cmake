# The screens with many tasks: the sidebar's counts and the task list's
# selection and grouping over 10 000 tasks.
vantrel_bench(bench_screens
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_screens.cpp
  LIBS vantrel_ui)

# First frame after switching to "inbox" with 10 000 tasks (offscreen view).
add_executable(bench_screens_frame ${CMAKE_CURRENT_LIST_DIR}/bench_screens_frame.cpp)
target_link_libraries(bench_screens_frame PRIVATE vantrel_ui vantrel_uiplugin Qt6::Gui Qt6::Quick)
