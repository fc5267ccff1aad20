#include "driver/HiveClient/DruneQLSDClient.h"

#include "driver/HiveClient/RESTAction.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneEnums.h"
#include "driver/Core/DruneSettings.h"
#include "driver/Utils/DruneUtils.h"
#include "DruneClientLog.h"
#include "DruneDiscoveryJson.h"

#include "DriverSupport/DSLoggerFactory.h"
#include "Support/Exceptions/ErrorException.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <limits>

namespace Tavro {
namespace Drune {

using namespace DiscoveryJson;

namespace {

const char CLASS_NAME[] = "FOQLSDClient";
const char CONNECTION_HOST[] = "connection_host";
const char CONNECTION_ADDRESS[] = "connection_address";
const char SERVICES[] = "services";
const char PORT[] = "port";
const char STATUS[] = "status";

void Debug(Support::ILogger& in_log, const char* in_function, const std::string& in_text)
{
    ClientLog::DebugIfOn(in_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function, in_text);
}

void AddQlsdError(std::string& io_errors, const std::string& in_message, const std::string& in_endpoint)
{
    io_errors += "\t\nError occurred while attempting to retrieve QLSD status information from end point " +
                 in_endpoint + ". Error message: " + in_message;
}

int64_t RequireInteger(const rapidjson::Value& in_object, const char* in_name)
{
    const rapidjson::Value& value = RequireMember(in_object, in_name);
    if (!value.IsInt64())
    {
        ThrowDrune("DruneDiscoveryInvalidMember", {in_name, "it is not an integer"});
    }
    return value.GetInt64();
}

// A port beyond 16 bits would otherwise connect to another port
// (75536 to 10000).
uint16_t RequirePort(const rapidjson::Value& in_service)
{
    const int64_t port = RequireInteger(in_service, PORT);
    if (port < 0 || port > std::numeric_limits<uint16_t>::max())
    {
        ThrowDrune("DruneDiscoveryInvalidMember", {PORT, std::to_string(port) + " is not a port number"});
    }
    return static_cast<uint16_t>(port);
}

std::string EnglishMessage(Support::ErrorException& in_error)
{
    return DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(in_error).GetAsUTF8();
}

// Places the servers of one document, in document order, before those
// already held, reversed, so that handing out from the back keeps the
// document's order.
void PutInFront(Support::AutoVector<DruneServerCxnInfo>& in_documentOrder,
                Support::AutoVector<DruneServerCxnInfo>& io_servers)
{
    const size_t added = in_documentOrder.size();
    const size_t held = io_servers.size();
    for (size_t i = 0; i < added; ++i)
    {
        io_servers.TakeOwnership(nullptr);
    }
    for (size_t i = held; i > 0; --i)
    {
        io_servers.Reset(i - 1 + added, io_servers.Detach(i - 1));
    }
    for (size_t i = 0; i < added; ++i)
    {
        io_servers.Reset(added - 1 - i, in_documentOrder.Detach(i));
    }
}

} // namespace

DruneQLSDClient::DruneQLSDClient(const DruneSettings& in_settings, Support::ILogger& in_log)
    : m_settings(in_settings), m_log(in_log)
{
    DruneUtils::ExtractCommaSeparatedList(in_settings.m_discoveryHosts, m_endpoints, false);
}

DruneServerCxnInfo* DruneQLSDClient::GetNextServer(std::string& io_errorText)
{
    while (m_servers.empty())
    {
        if (m_endpoints.empty())
        {
            return nullptr;
        }
        DiscoverServers(m_endpoints.back(), m_servers, io_errorText);
        m_endpoints.pop_back();
    }
    DruneServerCxnInfo* server = m_servers.Detach(m_servers.size() - 1);
    m_servers.DeleteResize(m_servers.size() - 1, nullptr);
    Debug(m_log, "GetNextServer",
          "Next server connection info: Host: " + server->m_host + ", Port: " + std::to_string(server->m_port));
    return server;
}

void DruneQLSDClient::DiscoverServers(const std::string& in_endpoint,
                                      Support::AutoVector<DruneServerCxnInfo>& io_servers, std::string& io_errorText)
{
    const char* const function = "DiscoverServers";
    try
    {
        const std::string url =
            std::string(m_settings.m_qlsdSslSettings.m_isSSL ? "https://" : "http://") + in_endpoint + "/status/json/";
        Debug(m_log, function, "QLSD status endpoint URL: " + url);
        RESTAction action(url, "QLSD", m_settings.m_qlsdStatusRequestTimeoutMs, m_settings.m_qlsdFollowRedirect);
        action.ApplyProxySettings(m_settings.m_httpProxySettings);
        action.ApplySslSettings(m_settings.m_qlsdSslSettings);
        if (DRUNE_AM_USER_NAME_AND_PASSWORD == m_settings.m_qlsdAuthMech)
        {
            action.ApplyUidPwdSettings(m_settings.m_qlsdUidPwdSettings);
        }
        std::string body;
        action.Get(body);
        Debug(m_log, function, "QLSD status response: " + body);
        AddServersFromStatusDocument(body, in_endpoint, io_servers, io_errorText);
    }
    catch (Support::ErrorException& e)
    {
        const std::string message = EnglishMessage(e);
        Debug(m_log, function, "Error occurred while retrieving QLSD status. Error detail: " + message);
        AddQlsdError(io_errorText, message, in_endpoint);
    }
    catch (...)
    {
        Debug(m_log, function, "Unknown error occurred while retrieving QLSD status.");
        AddQlsdError(io_errorText, "Unknown error.", in_endpoint);
    }
}

void DruneQLSDClient::AddServersFromStatusDocument(std::string& io_body, const std::string& in_endpoint,
                                                   Support::AutoVector<DruneServerCxnInfo>& io_servers,
                                                   std::string& io_errorText)
{
    const char* const function = "DiscoverServers";
    rapidjson::Document document;
    document.ParseInsitu(&io_body[0]);
    CheckParsed(document);
    const rapidjson::Value& services = RequireMember(document, SERVICES);
    if (!services.IsArray())
    {
        ThrowDrune("DruneDiscoveryInvalidMember", {SERVICES, "it is not an array"});
    }
    const char* hostMember = m_settings.m_qlsdUseConnectionHost ? CONNECTION_HOST : CONNECTION_ADDRESS;
    Debug(m_log, function, std::string("Using ") + hostMember + " to retrieve back-end service");

    Support::AutoVector<DruneServerCxnInfo> documentOrder;
    for (const rapidjson::Value& service : services.GetArray())
    {
        try
        {
            if (!service.IsObject())
            {
                ThrowDrune("DruneDiscoveryInvalidMember", {SERVICES, "an element is not an object"});
            }
            const rapidjson::Value* hostValue = FindMember(service, hostMember);
            if (nullptr == hostValue && CONNECTION_HOST == hostMember)
            {
                Debug(m_log, function,
                      std::string(hostMember) +
                          " is not found in the discovery result, will fall back to \"connection_address\"");
                hostMember = CONNECTION_ADDRESS;
                hostValue = FindMember(service, hostMember);
            }
            std::string host = StringOf(nullptr == hostValue ? RequireMember(service, hostMember) : *hostValue,
                                        hostMember);
            const uint16_t port = RequirePort(service);
            if (1 == RequireInteger(service, STATUS))
            {
                documentOrder.TakeOwnership(new DruneServerCxnInfo(std::move(host), port));
            }
        }
        catch (Support::ErrorException& e)
        {
            const std::string message = EnglishMessage(e);
            Debug(m_log, function,
                  "Error occurred while parsing server connection information. Error detail: " + message);
            AddQlsdError(io_errorText, message, in_endpoint);
        }
        catch (...)
        {
            Debug(m_log, function, "Unknown error occurred while parsing server connection information.");
            AddQlsdError(io_errorText, "Unknown error.", in_endpoint);
        }
    }
    PutInFront(documentOrder, io_servers);
}

} // namespace Drune
} // namespace Tavro
