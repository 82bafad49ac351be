# The back end's schema and row rules, and the stand-in's own protocol, over a
# real PostgreSQL (Python: the stand-in is Python, and no C++ is involved).
add_test(NAME cloud_backend
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/cloud-env.sh /usr/bin/python3 -m unittest -v test_rowrules test_auth
         WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(cloud_backend PROPERTIES LABELS cloud TIMEOUT 300
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;LANG=C.UTF-8;LC_ALL=C.UTF-8")
