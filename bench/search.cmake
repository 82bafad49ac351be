vantrel_bench(bench_search SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_search.cpp LIBS vantrel_engine)
