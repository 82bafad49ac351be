# The search panel's view-model on a real store.
vantrel_test(tst_search SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_search.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_sidebar_fixture.h
  LIBS vantrel_ui)
target_include_directories(tst_search PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The undo notice on a real store.
vantrel_test(tst_undonotice SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_undonotice.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_sidebar_fixture.h
  LIBS vantrel_ui)
target_include_directories(tst_undonotice PRIVATE ${CMAKE_CURRENT_LIST_DIR})
