#include "TestDSIDriver.h"

#include "DSI/DSIDriverFactory.h"
#include "DSI/DSIExceptionUtilities.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <unistd.h>

namespace FerrowTest {

using Tavro::Support::AttributeData;
using Tavro::Support::AutoPtr;

std::atomic<int> TestDSIDriver::s_liveDrivers{0};
std::atomic<int> TestDriverFactory::s_calls{0};
std::atomic<TestDriverFactory::Behaviour> TestDriverFactory::s_behaviour{TestDriverFactory::CREATE};

namespace {

const Tavro::DSI::DSIDriverFactoryRegistration s_registration(&TestDriverFactory::Create);

} // namespace

AutoPtr<Tavro::DSI::IConnection> TestEnvironment::CreateConnection()
{
    Tavro::DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
}

TestDSIDriver::TestDSIDriver()
{
    SetProperty(Tavro::DSI::DSI_DRIVER_DRIVER_NAME,
                AttributeData::MakeNewWStringAttributeData(Tavro::Support::tavro_wstring(DRIVER_NAME)));
    SetProperty(Tavro::DSI::DSI_DRIVER_DRIVER_VER,
                AttributeData::MakeNewWStringAttributeData(Tavro::Support::tavro_wstring(DRIVER_VERSION)));
    SetProperty(Tavro::DSI::DSI_DRIVER_DATABASE_CHAR_ENCODING,
                AttributeData::MakeNewInt16AttributeData(Tavro::Support::ENC_UTF_8));
    SetProperty(Tavro::DSI::DSI_DRIVER_DATABASE_WCHAR_ENCODING,
                AttributeData::MakeNewInt16AttributeData(Tavro::Support::ENC_UTF_8));
    SetProperty(Tavro::DSI::DSI_DRIVER_USE_LOCAL_CREDENTIALS, AttributeData::MakeNewUInt32AttributeData(1));
    ++s_liveDrivers;
}

TestDSIDriver::~TestDSIDriver()
{
    --s_liveDrivers;
}

AutoPtr<Tavro::DSI::IEnvironment> TestDSIDriver::CreateEnvironment()
{
    return AutoPtr<Tavro::DSI::IEnvironment>(new TestEnvironment(this));
}

AutoPtr<Tavro::DSI::DSIDriver> TestDriverFactory::Create(uint64_t& out_instanceID)
{
    ++s_calls;
    out_instanceID = static_cast<uint64_t>(getpid());
    switch (s_behaviour.load())
    {
    case RAISE:
        TAVROTHROW(Tavro::Support::ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, Tavro::Support::DSI_ERROR,
                                                  Tavro::Support::tavro_wstring(L"DriverFactoryFailed")));
    case RETURN_NONE:
        return AutoPtr<Tavro::DSI::DSIDriver>();
    case CREATE:
    default:
        return AutoPtr<Tavro::DSI::DSIDriver>(new TestDSIDriver());
    }
}

} // namespace FerrowTest
