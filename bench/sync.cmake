# Sync passes against the stand-in of the hosted back end: run the program
# under tests/cloud/cloud-env.sh.
vantrel_bench(bench_sync SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_sync.cpp LIBS vantrel_cloud Qt6::Network)
