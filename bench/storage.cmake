vantrel_bench(bench_storage SOURCES ${CMAKE_CURRENT_LIST_DIR}/storage_load.cpp LIBS vantrel_storage Qt6::Core)
