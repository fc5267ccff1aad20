// The discovery branches of the connection factory: the servers the status
// endpoints list are tried one after another until one accepts; ZooKeeper
// chooses one server, which is then connected without further discovery.
#include "driver/HiveClient/DruneHiveCxnFactory.h"

#include "driver/HiveClient/DruneQLSDClient.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneZooKeeperClient.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "DruneClientLog.h"
#include "DruneDiscoveryJson.h"

#include "DriverSupport/DSLoggerFactory.h"
#include "Support/Exceptions/ErrorException.h"

#include <thrift/Thrift.h>

#include <string>

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOHiveCxnFactory";
const char QLSD_FUNCTION[] = "ConnectToServerDiscoveredByQLSD";

void Debug(Support::ILogger& in_log, const char* in_function, const std::string& in_text)
{
    ClientLog::DebugIfOn(in_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function, in_text);
}

// Appends, so the final error lists the failed attempts in the order they were made. Host a with
// the message refused adds a line ending in "QLSD: a. Error Message: refused".
void AddQlsdError(std::string& io_errors, const std::string& in_message, const std::string& in_host)
{
    io_errors += "\t\nError occurred while attempting to connect to host discovered via QLSD: " + in_host +
                 ". Error Message: " + in_message;
}

std::string ServerText(const DruneSettings& in_settings)
{
    return in_settings.m_host + ":" + std::to_string(in_settings.m_port);
}

} // namespace

// The caller owns the client returned, which is the first whose connection opens. The loop ends
// with that return or when GetNextServer yields null.
DruneTCLIServiceIf* DruneHiveCxnFactory::ConnectToServerDiscoveredByQLSD()
{
    Debug(m_log, QLSD_FUNCTION, "Starting to discover server via QLSD status endpoints.");
    DruneQLSDClient client(m_settings, m_log);
    std::string errors;
    bool attemptFailed = false;
    while (true)
    {
        Support::AutoPtr<DruneServerCxnInfo> server(client.GetNextServer(errors));
        if (nullptr == server.Get())
        {
            break;
        }
        // The connection is built from m_settings, so the candidate is written there first. The
        // old values are not put back: after a success they name the connected server, which the
        // pool records, and after a failure the last one tried.
        m_settings.m_host = server->m_host;
        m_settings.m_port = server->m_port;
        Debug(m_log, QLSD_FUNCTION,
              "Attempting to connect to server " + ServerText(m_settings) + " discovered from QLSD status endpoint.");
        std::string failure;
        try
        {
            if (ThriftExtension::TE_TRANSPORT_HTTP == m_settings.m_transportMode)
            {
                // An HTTP connection opens nothing until its first call: it is
                // built open here, so that a server counts as working only once
                // it accepted the connection (and, with SSL, the handshake).
                return CreateThreadSafeHS2HttpCxn(true);
            }
            return CreateThreadSafeHS2CxnWithoutServiceDiscovery();
        }
        catch (Support::ErrorException& e)
        {
            // The two known exception kinds leave their text in failure and share the logging
            // after the handlers. The catch-all has no text to pass on, so it records a fixed one
            // and continues by itself.
            failure = DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(e).GetAsUTF8();
        }
        catch (apache::thrift::TException& e)
        {
            failure = e.what();
        }
        catch (...)
        {
            Debug(m_log, QLSD_FUNCTION,
                  "Unknown error occurred while trying to connect to server " + ServerText(m_settings) +
                      " discovered from QLSD status endpoint.");
            AddQlsdError(errors, "Unknown error", m_settings.m_host);
            attemptFailed = true;
            continue;
        }
        Debug(m_log, QLSD_FUNCTION,
              "Error occurred while trying to connect to server " + ServerText(m_settings) +
                  " discovered from QLSD status endpoint. Error details: " + failure);
        AddQlsdError(errors, failure, m_settings.m_host);
        attemptFailed = true;
    }
    // Two servers that both refuse give the first key, with both failures in the text. Endpoints
    // that yield no server leave attemptFailed false and give the second.
    const char* key =
        attemptFailed ? "DruneUnableToConnectToAnyDiscoveredServersError" : "DruneUnableToDiscoverAnyServerError";
    DiscoveryJson::ThrowDrune(key, {errors});
}

// The server chosen is left in m_settings, from which CreateHS2Cxn then connects. An exception
// passes through CreateHS2Cxn, so no connection is tried after a failed discovery.
void DruneHiveCxnFactory::DiscoverServerByZooKeeper()
{
    Debug(m_log, "DiscoverServerByZooKeeper", "Starting to discover server via ZooKeeper.");
    DruneZooKeeperClient::DiscoverServerInstance(m_settings, m_log);
}

} // namespace Drune
} // namespace Tavro
