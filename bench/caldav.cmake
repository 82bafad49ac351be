# CalDAV passes against a real Radicale: run the program under
# tests/caldav/caldav-env.sh.
vantrel_bench(bench_caldav SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_caldav.cpp LIBS vantrel_caldav Qt6::Network)
