// A product connection whose statements get a backend client of the test's
// own: Client is made with the connection's logger and the test's Data. For
// tests and benchmarks of the code above the client.
#pragma once

#include "driver/Core/DruneConnection.h"
#include "driver/HiveClient/DruneHiveClientFactory.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include <vector>

namespace FerrowTest {

// ClientFactoryOf and ConnectionWithClient put a test's own Client beneath a real connection. The
// connection's CreateClientFactory override returns the factory, and the factory's CreateClient
// override builds the Client, so code above the client runs unchanged. One Data object, passed by
// reference through both, is shared by the test and the clients made here.
template <class Client, class Data>
class ClientFactoryOf : public Tavro::Drune::DruneHiveClientFactory
{
public:
    ClientFactoryOf(Tavro::Drune::DruneSettings& in_settings, Tavro::Support::ILogger& in_log,
                    Tavro::Support::IWarningListener& in_listener, Tavro::Support::ICredentials& in_credentials,
                    Tavro::Drune::DruneCurrentDatabaseManager& in_currentDatabaseManager, Data& io_data)
        : DruneHiveClientFactory(in_settings, in_log, in_listener, in_credentials, in_currentDatabaseManager, nullptr,
                                 m_propertyManagers),
          m_data(io_data)
    {
    }

    // The listener argument is ignored: a Client gets nothing but the logger and the shared Data.
    Tavro::Support::AutoPtr<Tavro::Drune::IDruneHiveClient> CreateClient(Tavro::Support::IWarningListener*) override
    {
        return Tavro::Support::AutoPtr<Tavro::Drune::IDruneHiveClient>(new Client(&m_log, m_data));
    }

private:
    std::vector<Tavro::Drune::DruneSSPropertyManager*> m_propertyManagers;
    // Held by reference, so the test's Data must outlive the connection, this factory and the
    // clients made from it.
    Data& m_data;
};

template <class Client, class Data>
class ConnectionWithClient : public Tavro::Drune::DruneConnection
{
public:
    ConnectionWithClient(Tavro::DSI::IEnvironment* in_environment, Data& io_data)
        : DruneConnection(in_environment, nullptr), m_data(io_data)
    {
    }

protected:
    // Settings, logger and database manager come from this connection, so the factory works on the
    // same record the connect fills.
    Tavro::Drune::DruneHiveClientFactory* CreateClientFactory(Tavro::Support::IWarningListener& in_listener,
                                                              Tavro::Support::ICredentials& in_credentials) override
    {
        return new ClientFactoryOf<Client, Data>(GetSettings(), *GetLog(), in_listener, in_credentials,
                                                 *GetCurrentDatabaseManager(), m_data);
    }

private:
    Data& m_data;
};

} // namespace FerrowTest
