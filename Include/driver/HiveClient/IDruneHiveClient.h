#pragma once

#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
class IWarningListener;
} // namespace Support

namespace Drune {

class DruneHiveCxnPool;
class DruneSettings;

// The backend client of one statement or connection, through which the data
// engine and the result sets reach the server; one implementation per server
// protocol. It owns only its list of the server's function names; the
// logger, settings, listeners and pool belong to the connection.
class IDruneHiveClient
{
public:
    virtual ~IDruneHiveClient();

    IDruneHiveClient(const IDruneHiveClient&) = delete;
    IDruneHiveClient& operator=(const IDruneHiveClient&) = delete;

protected:
    // in_retrieverWarningListener may be null.
    IDruneHiveClient(Support::ILogger* in_log, DruneSettings* in_settings,
                     Support::IWarningListener* in_warningListener,
                     Support::IWarningListener* in_retrieverWarningListener, DruneHiveCxnPool* in_cxnPool);

    // The server's function names, loaded by the first GetFunctions and kept.
    std::vector<std::string> m_functionNames;

    Support::ILogger* m_log;
    DruneSettings* m_settings;
    Support::IWarningListener* m_warningListener;

    // The statement's own listener, handed to the value retrievers; may be null.
    Support::IWarningListener* m_retrieverWarningListener;

    DruneHiveCxnPool* m_cxnPool;

    bool m_areFunctionNamesLoaded;
};

} // namespace Drune
} // namespace Tavro
