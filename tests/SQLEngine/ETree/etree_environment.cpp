// The platform services and typed-data factories the data requests and
// fixtures make their metadata, holders and text with, for the whole program.
#include "Support/Platform.h"
#include "typed_data_singletons.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TypedDataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Tavro::Support::Platform::InitializePlatform();
        m_singletons = std::make_unique<FerrowTest::TypedDataSingletons>();
    }
    void TearDown() override
    {
        m_singletons.reset();
        Tavro::Support::Platform::UninitializePlatform();
    }

private:
    std::unique_ptr<FerrowTest::TypedDataSingletons> m_singletons;
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

} // namespace
