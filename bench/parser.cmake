vantrel_bench(bench_parser SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_parser.cpp LIBS vantrel_engine)
target_compile_definitions(bench_parser PRIVATE VANTREL_BENCH_DATA="${CMAKE_CURRENT_LIST_DIR}/data")
