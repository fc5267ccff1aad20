// A small driver built on the DSI bases, for tests of the bases and of
// start-up: registered through the driver factory seam as the product driver
// would be. Test programs that link it get it registered when they load.
#pragma once

#include "DSI/DSIDriver.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IConnection.h"
#include "Support/IMessageSource.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace FerrowTest {

// An environment whose connections are not supported (yet).
class TestEnvironment : public Tavro::DSI::DSIEnvironment
{
public:
    explicit TestEnvironment(Tavro::DSI::IDriver* in_driver) : DSIEnvironment(in_driver) {}

    using DSIEnvironment::CreateConnection;
    Tavro::Support::AutoPtr<Tavro::DSI::IConnection> CreateConnection() override;
};

// The driver: as a product driver does, it sets its name and version, UTF-8
// database encodings and the use of local credentials.
class TestDSIDriver : public Tavro::DSI::DSIDriver
{
public:
    static constexpr const char* DRIVER_NAME = "Ferrow Test Driver";
    static constexpr const char* DRIVER_VERSION = "07.08.0009";

    TestDSIDriver();
    ~TestDSIDriver() override;

    Tavro::Support::AutoPtr<Tavro::DSI::IEnvironment> CreateEnvironment() override;

    // The bases' protected helpers, for tests of their rules.
    using DSIDriver::ClearPropertyValues;
    using DSIDriver::SetDefaultDriverVersion;

    // Drivers alive in the process.
    static std::atomic<int> s_liveDrivers;
};

// What the registered factory does on its next calls, and how often it ran.
struct TestDriverFactory
{
    enum Behaviour
    {
        CREATE,     // a new TestDSIDriver
        RAISE,      // raises an ErrorException, as a failing product driver would
        RETURN_NONE // returns no driver
    };

    static std::atomic<int> s_calls;
    static std::atomic<Behaviour> s_behaviour;

    // The registered creator: writes the process id.
    static Tavro::Support::AutoPtr<Tavro::DSI::DSIDriver> Create(uint64_t& out_instanceID);
};

} // namespace FerrowTest
