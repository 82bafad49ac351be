# The search panel's view-model on a real store.
vantrel_test(test_searchmodel SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_searchmodel.cpp ${CMAKE_CURRENT_LIST_DIR}/test_sidebar_fixture.h
  LIBS vantrel_ui)
target_include_directories(test_searchmodel PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The undo notice on a real store.
vantrel_test(test_undonotice SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_undonotice.cpp ${CMAKE_CURRENT_LIST_DIR}/test_sidebar_fixture.h
  LIBS vantrel_ui)
target_include_directories(test_undonotice PRIVATE ${CMAKE_CURRENT_LIST_DIR})
