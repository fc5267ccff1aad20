// The typed-data factories the value nodes type themselves with, installed
// for the whole test program.
#include "typed_data_singletons.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TypedDataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_singletons.reset(new FerrowTest::TypedDataSingletons()); }
    void TearDown() override { m_singletons.reset(); }

private:
    std::unique_ptr<FerrowTest::TypedDataSingletons> m_singletons;
};

const ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

} // namespace
