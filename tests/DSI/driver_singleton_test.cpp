// The process-wide driver: installing it caches the driver's chunk maxima,
// clearing it leaves them, and a negative maximum ends the process.
#include "DSI/DSIDriverSingleton.h"

#include "dsi_test_doubles.h"

#include <gtest/gtest.h>

using namespace Tavro::DSI;
using FerrowTest::PropertyDriver;

namespace {

// Installs a test driver as the process-wide one and checks what is copied from it and what is
// handed to it. SetUp gives the driver its three chunk maxima, which SetInstance reads, so they
// must be set before installing. The installed pointer and the cached maxima are static state
// shared by all tests here.
class DriverSingletonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The three values differ, so maxima cached in each other's place would show. Zero is the
        // smallest value allowed.
        m_driver.SetInt32Property(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, 65532);
        m_driver.SetInt32Property(DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE, 4096);
        m_driver.SetInt32Property(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH, 0);
    }

    // The singleton must let go of m_driver before the fixture destroys it, or the process-wide
    // pointer would dangle.
    void TearDown() override { DSIDriverSingleton::SetInstance(nullptr, 0); }

    PropertyDriver m_driver;
};

} // namespace

TEST_F(DriverSingletonTest, InstallingCopiesTheChunkMaximaAndHandsOverTheInstanceId)
{
    DSIDriverSingleton::SetInstance(&m_driver, 4321);

    EXPECT_EQ(&m_driver, DSIDriverSingleton::GetDSIDriver());
    EXPECT_EQ(4321u, m_driver.GetInstanceID());
    EXPECT_EQ(65532, DSIDriverSingleton::m_maxRetrieveDataChunkSize);
    EXPECT_EQ(4096, DSIDriverSingleton::m_maxPushParamDataChunkSize);
    EXPECT_EQ(0, DSIDriverSingleton::m_maxExtraRetrieveDataChunkSize);
}

TEST_F(DriverSingletonTest, ClearingTouchesNeitherTheInstanceIdNorTheMaxima)
{
    DSIDriverSingleton::SetInstance(&m_driver, 77);
    DSIDriverSingleton::SetInstance(nullptr, 0);

    EXPECT_EQ(nullptr, DSIDriverSingleton::GetDSIDriver());
    // Still one call: clearing does not pass its 0 to the outgoing driver, which keeps 77.
    EXPECT_EQ(1, m_driver.GetSetInstanceCalls());
    EXPECT_EQ(77u, m_driver.GetInstanceID());
    EXPECT_EQ(65532, DSIDriverSingleton::m_maxRetrieveDataChunkSize);
    EXPECT_EQ(4096, DSIDriverSingleton::m_maxPushParamDataChunkSize);
}

TEST_F(DriverSingletonTest, ANegativeMaximumEndsTheProcessNamingIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        DSIDriverPropertyKey key;
        const char* message;
    } cases[] = {
        {DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE,
         "DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE was -1, must be non-negative\\."},
        {DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE,
         "DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE was -1, must be non-negative\\."},
        {DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH,
         "DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH was -1, must be non-negative\\."},
    };
    for (const auto& c : cases)
    {
        PropertyDriver driver;
        // All three start valid and only the tested key becomes -1, so the message must name that
        // key.
        driver.SetInt32Property(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, 1);
        driver.SetInt32Property(DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE, 1);
        driver.SetInt32Property(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH, 1);
        driver.SetInt32Property(c.key, -1);
        // SetInstance runs in the child process, so the parent's singleton never points to this
        // local driver.
        EXPECT_DEATH(DSIDriverSingleton::SetInstance(&driver, 1), c.message);
    }
}
