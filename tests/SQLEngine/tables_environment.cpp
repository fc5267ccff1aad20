// The memory configuration and typed-data singletons of the table tests.
#include "swap_testing.h"

namespace {

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new FerrowTest::SwapEnvironment());

} // namespace
