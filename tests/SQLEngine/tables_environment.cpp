// The memory configuration and typed-data singletons of the table tests: the
// swap tests' configuration with a budget of 8 MiB (256 MiB when memory only,
// where the rows of a sorted catalog result, whose name cells hold four UTF-8
// bytes a character, must all fit), enough for two sorted results of three
// 1 MiB blocks each and small enough that fourteen megabytes of rows spill.
#include "swap_testing.h"

namespace {

class TableEnvironment : public FerrowTest::SwapEnvironment
{
public:
    void SetUp() override
    {
        SwapEnvironment::SetUp();
        // Read when the memory manager is first used, after this.
        Driver().SetProperty(Tavro::DSI::DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT,
                             Tavro::Support::AttributeData::MakeNewUIntNativeAttributeData(1 == Strategy() ? 256 : 8));
    }
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new TableEnvironment());

} // namespace
