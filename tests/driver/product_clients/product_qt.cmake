# Qt 6's QtSql with its QODBC plugin (qt6-base-dev, libqt6sql6-odbc): a small
# C++ program on QtTest, built against Debian's Qt. Without Qt the test is
# still registered, and fails saying what is missing.
find_package(Qt6 QUIET COMPONENTS Sql Test)
if(Qt6Sql_FOUND AND Qt6Test_FOUND)
  add_executable(product_qt ${FERROW_CLIENTS_DIR}/product_qt.cpp)
  target_link_libraries(product_qt PRIVATE Qt6::Sql Qt6::Test)
  set_target_properties(product_qt PROPERTIES AUTOMOC ON)
  ferrow_client_suite(drune_client_qt COMMAND product_qt ${FERROW_CLIENTS_ARGUMENTS}
                      TIMEOUT 120 ENVIRONMENT "LC_ALL=C.UTF-8")
else()
  add_test(NAME drune_client_qt
           COMMAND sh -c "echo 'Qt 6 QtSql and QtTest were not found at configure time: install qt6-base-dev and libqt6sql6-odbc (scripts/install-deps.sh)' >&2; exit 1")
endif()
