# The calendar with 10 000 tasks (500 of them recurring): the month, week and
# day models, moving to the next month, and the first frame after switching
# to the calendar (offscreen view).
vantrel_bench(bench_calendar
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_calendar.cpp
  LIBS vantrel_ui)

add_executable(bench_calendar_frame ${CMAKE_CURRENT_LIST_DIR}/bench_calendar_frame.cpp)
target_link_libraries(bench_calendar_frame PRIVATE vantrel_ui vantrel_uiplugin Qt6::Gui Qt6::Quick)
