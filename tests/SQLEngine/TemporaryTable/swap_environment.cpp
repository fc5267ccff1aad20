// The swap tests' memory configuration: a budget of 1 MiB (8 MiB when memory
// only), swap files in a temporary directory.
#include "swap_testing.h"

namespace {

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new FerrowTest::SwapEnvironment());

} // namespace
