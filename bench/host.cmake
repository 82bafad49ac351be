# Whole-process benchmarks of the desktop program (run on a desktop, e.g.
# under tests/host/desktop-env.sh).
if(TARGET vantrel-app)
  add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/startup.cpp)
  target_link_libraries(bench_startup PRIVATE vantrel_storage Qt6::Core)
  target_compile_definitions(bench_startup PRIVATE VANTREL_APP_PATH="$<TARGET_FILE:vantrel-app>")
  add_dependencies(bench_startup vantrel-app)
endif()
