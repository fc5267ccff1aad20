// The test driver with its connections on the common connection base: the
// driver-support layer's road through a real driver manager. Linked into
// libferrowdstest.so with the test driver's objects, it installs itself when
// the library loads.
#include "DriverSupport/DSCommonConnection.h"
#include "DriverSupport/DSComponentId.h"

#include "DSI/DSIMessageSource.h"
#include "TestDSIDriver.h"

namespace FerrowTest {
namespace {

class CommonTestConnection : public Tavro::DriverSupport::DSCommonConnection
{
public:
    explicit CommonTestConnection(Tavro::DSI::IEnvironment* in_environment) : DSCommonConnection(in_environment) {}

    Tavro::Support::AutoPtr<Tavro::DSI::IStatement> CreateStatement() override
    {
        return Tavro::Support::AutoPtr<Tavro::DSI::IStatement>(new TestStatement(this));
    }

    void Disconnect() override {}

    void HandleConnect(const SettingsMap& in_settings) override { m_connectionSettings = in_settings; }
    void HandleDoReset() override {}
    void HandleUpdateConnectionSettings(const SettingsMap&, Tavro::DSI::DSIConnSettingResponseMap&) override {}
};

Tavro::DSI::IConnection* CreateCommonTestConnection(Tavro::DSI::IEnvironment* in_environment)
{
    return new CommonTestConnection(in_environment);
}

// As the product registers its libraries' message files.
void RegisterDriverSupportMessages(Tavro::DSI::DSIMessageSource& io_source)
{
    io_source.RegisterMessages(Tavro::DriverSupport::DS_MESSAGES_FILE, Tavro::DriverSupport::DS_ERROR);
}

struct Installation
{
    Installation()
    {
        TestDriverScript::s_createConnection = &CreateCommonTestConnection;
        TestDriverScript::s_registerMessages = &RegisterDriverSupportMessages;
    }
};

const Installation s_installation;

} // namespace
} // namespace FerrowTest
