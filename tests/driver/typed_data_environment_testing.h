// The typed-data factories for the whole program, as a GoogleTest global
// environment.
#pragma once

#include "typed_data_singletons.h"

#include <gtest/gtest.h>

#include <memory>

namespace FerrowTest {

class TypedDataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_singletons = std::make_unique<TypedDataSingletons>(); }
    void TearDown() override { m_singletons.reset(); }

private:
    std::unique_ptr<TypedDataSingletons> m_singletons;
};

} // namespace FerrowTest
