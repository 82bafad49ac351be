# The package's hand-listed run-time dependencies cover every QML import. The
# whole package (build, install, run, remove) is checked by check-package.sh,
# which the test command runs after the ci round.
add_test(NAME package_qml_imports
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/qml-imports.sh ${CMAKE_SOURCE_DIR}/src/ui/qml "${VANTREL_RUNTIME_DEPENDS}")
set_tests_properties(package_qml_imports PROPERTIES LABELS unit)
