# Whole-process benchmarks of the desktop program (run on a desktop, e.g.
# under tests/host/desktop-env.sh).
add_library(vantrel_bench_database STATIC ${CMAKE_CURRENT_LIST_DIR}/bench_database.cpp)
target_include_directories(vantrel_bench_database PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vantrel_bench_database PUBLIC vantrel_storage Qt6::Core)
# make_bench_database FOLDER TASKS: the benchmarks' database for trying by hand.
add_executable(make_bench_database ${CMAKE_CURRENT_LIST_DIR}/make_database.cpp)
target_link_libraries(make_bench_database PRIVATE vantrel_bench_database)
if(TARGET vantrel-app AND TARGET vantrel)
  # The yardstick: a bare Qt Quick window with one ListView.
  add_executable(bench_bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
  target_link_libraries(bench_bare_window PRIVATE Qt6::Gui Qt6::Qml Qt6::Quick)
  add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/startup.cpp)
  target_link_libraries(bench_startup PRIVATE vantrel_bench_database Qt6::Core)
  target_compile_definitions(bench_startup PRIVATE VANTREL_APP_PATH="$<TARGET_FILE:vantrel-app>"
                             VANTREL_CLI_PATH="$<TARGET_FILE:vantrel>"
                             VANTREL_BARE_WINDOW_PATH="$<TARGET_FILE:bench_bare_window>")
  add_dependencies(bench_startup vantrel-app vantrel bench_bare_window)
endif()
