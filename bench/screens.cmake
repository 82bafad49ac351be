# The screens with many tasks: the sidebar's counts and the task list's
# selection and grouping over 10 000 tasks.
vantrel_bench(bench_screens
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_screens.cpp
  LIBS vantrel_ui)
