vantrel_test(test_quickentry SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_quickentry.cpp LIBS vantrel_engine)
vantrel_test(test_quickentry_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_quickentry_fuzz.cpp LIBS vantrel_engine)

# Coverage-guided fuzzing needs Clang's libFuzzer; configure a build with
# CMAKE_CXX_COMPILER=clang++ to get the fuzz_quickentry target. The parser's own
# source is compiled into the target so libFuzzer sees its branches.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_quickentry ${CMAKE_CURRENT_LIST_DIR}/fuzz_quickentry.cpp
                                 ${CMAKE_SOURCE_DIR}/src/engine/quickentry.cpp)
  target_compile_options(fuzz_quickentry PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_quickentry PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_quickentry PRIVATE vantrel_engine)
endif()
