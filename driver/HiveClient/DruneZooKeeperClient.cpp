#include "driver/HiveClient/DruneZooKeeperClient.h"

#include "driver/HiveClient/DruneServerListsManager.h"
#include "driver/HiveClient/DruneSocketDeadline.h"
#include "driver/HiveClient/DruneZooKeeperParser.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "DruneClientLog.h"
#include "DruneDiscoveryJson.h"
#include "DruneZooKeeperLog.h"

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/NumberConverter.h"
#include "Support/Semaphore.h"

// The synchronous calls of the multi-threaded client.
#define THREADED
#include <zookeeper/zookeeper.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace Tavro {
namespace Drune {

using DiscoveryJson::ThrowDrune;

namespace {

const char CLASS_NAME[] = "FOZooKeeperClient";
const int MAX_CONNECT_ATTEMPTS = 5;
const int BUFFER_STEP = 1024;
const char ACTIVE_PASSIVE_HA[] = "ActivePassiveHA";
const char INSTANCES[] = "/instances";

struct ZooKeeperErrorText
{
    int m_code;
    const char* m_text;
};

const ZooKeeperErrorText DRUNE_ZK_ERR_MSG_MAP[] = {
    {ZRUNTIMEINCONSISTENCY, "ZRUNTIMEINCONSISTENCY: A runtime inconsistency was found"},
    {ZDATAINCONSISTENCY, "ZDATAINCONSISTENCY: A data inconsistency was found"},
    {ZCONNECTIONLOSS, "ZCONNECTIONLOSS: Connection to the server has been lost"},
    {ZMARSHALLINGERROR, "ZMARSHALLINGERROR: Error while marshalling or unmarshalling data"},
    {ZUNIMPLEMENTED, "ZUNIMPLEMENTED: Operation is unimplemented"},
    {ZOPERATIONTIMEOUT, "ZOPERATIONTIMEOUT: Operation timeout"},
    {ZBADARGUMENTS, "ZBADARGUMENTS: Invalid arguments"},
    {ZINVALIDSTATE, "ZINVALIDSTATE: Invliad zhandle state"},
    {ZNONODE, "ZNONODE: Node does not exist"},
    {ZNOAUTH, "ZNOAUTH: Not authenticated"},
    {ZBADVERSION, "ZBADVERSION: Version conflict"},
    {ZNOCHILDRENFOREPHEMERALS, "ZNOCHILDRENFOREPHEMERALS: Ephemeral nodes may not have children"},
    {ZNODEEXISTS, "ZNODEEXISTS: The node already exists"},
    {ZNOTEMPTY, "ZNOTEMPTY: The node has children"},
    {ZSESSIONEXPIRED, "ZSESSIONEXPIRED: The session has been expired by the server"},
    {ZINVALIDCALLBACK, "ZINVALIDCALLBACK: Invalid callback specified"},
    {ZINVALIDACL, "ZINVALIDACL:Invalid ACL specified"},
    {ZAUTHFAILED, "ZAUTHFAILED: Client authentication failed"},
    {ZCLOSING, "ZCLOSING: ZooKeeper is closing"},
    {ZNOTHING, "ZNOTHING: (not error) no server responses to process"},
    {ZSESSIONMOVED, "ZSESSIONMOVED: session moved to another server, so operation is ignored"},
};

const char* ZooKeeperErrorMessage(int in_code)
{
    for (const ZooKeeperErrorText& entry : DRUNE_ZK_ERR_MSG_MAP)
    {
        if (entry.m_code == in_code)
        {
            return entry.m_text;
        }
    }
    return "Unknown ZooKeeper error code";
}

// The client's event and state constants are variables of its library, so
// their names are looked up at run time.
const char* ZooKeeperEventName(int in_type)
{
    const std::pair<int, const char*> names[] = {
        {ZOO_CREATED_EVENT, "ZOO_CREATED_EVENT"},   {ZOO_DELETED_EVENT, "ZOO_DELETED_EVENT"},
        {ZOO_CHANGED_EVENT, "ZOO_CHANGED_EVENT"},   {ZOO_CHILD_EVENT, "ZOO_CHILD_EVENT"},
        {ZOO_SESSION_EVENT, "ZOO_SESSION_EVENT"},   {ZOO_NOTWATCHING_EVENT, "ZOO_NOTWATCHING_EVENT"},
    };
    for (const std::pair<int, const char*>& name : names)
    {
        if (name.first == in_type)
        {
            return name.second;
        }
    }
    return "Unknown ZooKeeper event";
}

const char* ZooKeeperStateName(int in_state)
{
    const std::pair<int, const char*> names[] = {
        {ZOO_EXPIRED_SESSION_STATE, "ZOO_EXPIRED_SESSION_STATE"},
        {ZOO_AUTH_FAILED_STATE, "ZOO_AUTH_FAILED_STATE"},
        {ZOO_CONNECTING_STATE, "ZOO_CONNECTING_STATE"},
        {ZOO_ASSOCIATING_STATE, "ZOO_ASSOCIATING_STATE"},
        {ZOO_CONNECTED_STATE, "ZOO_CONNECTED_STATE"},
    };
    for (const std::pair<int, const char*>& name : names)
    {
        if (name.first == in_state)
        {
            return name.second;
        }
    }
    return "Unknown ZooKeeper state";
}

void Debug(Support::ILogger& in_log, const char* in_function, const std::string& in_text)
{
    ClientLog::DebugIfOn(in_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function, in_text);
}

void LogIfError(Support::ILogger& in_log, int in_code, const char* in_function, const char* in_api)
{
    if (ZOK != in_code)
    {
        Debug(in_log, in_function,
              std::string("ZooKeeper API function ") + in_api + " returned error (error code: " +
                  std::to_string(in_code) + ") " + ZooKeeperErrorMessage(in_code));
    }
}

using Clock = std::chrono::steady_clock;

// The end of what the login time-out (or a bounded call of this thread)
// leaves for the connect, if a bound is on: discovery is part of the connect.
std::optional<Clock::time_point> DiscoveryDeadline(const DruneSettings& in_settings)
{
    std::optional<Clock::time_point> deadline = DruneSocketDeadline::ThreadDeadline();
    if (in_settings.m_isLoginDeadlineSet && (!deadline || in_settings.m_loginDeadline < *deadline))
    {
        deadline = in_settings.m_loginDeadline;
    }
    return deadline;
}

// The session time-out of the next attempt: the configured one, cut to what
// is left before the deadline (at least 1 ms); 0 once the deadline has come.
int SessionTimeoutWithin(int in_configuredMs, const std::optional<Clock::time_point>& in_deadline)
{
    if (!in_deadline)
    {
        return in_configuredMs;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*in_deadline - Clock::now()).count();
    if (left <= 0)
    {
        return 0;
    }
    const int bounded = static_cast<int>(std::min<decltype(left)>(left, INT_MAX));
    return (in_configuredMs <= 0) ? bounded : std::min(in_configuredMs, bounded);
}

[[noreturn]] void ThrowNamespaceError(const char* in_key, const DruneSettings& in_settings, const std::string& in_path)
{
    ThrowDrune(in_key, {in_path, in_settings.m_discoveryHosts});
}

// The ensemble could not be read: the message names it and what ended the
// attempt, so that a dead ensemble and a short bound tell apart.
[[noreturn]] void ThrowConnectionError(const DruneSettings& in_settings, const std::string& in_cause)
{
    ThrowDrune("DruneZkConnError", {in_settings.m_discoveryHosts, in_cause});
}

// The wait for a session that never came, and the bound that ended it.
std::string SessionWaitCause(const DruneSettings& in_settings, int in_sessionTimeoutMs)
{
    const bool isCut =
        (in_settings.m_zkSessionTimeoutMs <= 0) || (in_sessionTimeoutMs < in_settings.m_zkSessionTimeoutMs);
    return "no member of it opened a session within " + std::to_string(in_sessionTimeoutMs) + " ms, " +
           (isCut ? std::string("what the login time-out (SQL_ATTR_LOGIN_TIMEOUT) left of the connect")
                  : std::string("the ZooKeeper session time-out (ZKSessionTimeout)"));
}

// One connection attempt: its session, the children it listed and the data
// buffer of the records it reads. Closing it joins the client's threads, so
// the watcher never sees a destroyed attempt.
class DruneAutoZooKeeperConnection
{
public:
    explicit DruneAutoZooKeeperConnection(Support::ILogger& in_log)
        : m_log(in_log), m_handle(nullptr), m_children(), m_capacity(0), m_state(ZOO_CONNECTING_STATE)
    {
    }

    ~DruneAutoZooKeeperConnection()
    {
        deallocate_String_vector(&m_children);
        if (nullptr != m_handle)
        {
            LogIfError(m_log, zookeeper_close(m_handle), "~FOZooKeeperClient", "zookeeper_close");
        }
    }

    DruneAutoZooKeeperConnection(const DruneAutoZooKeeperConnection&) = delete;
    DruneAutoZooKeeperConnection& operator=(const DruneAutoZooKeeperConnection&) = delete;

    // Called by the watcher on the client's completion thread.
    void SetState(int in_state)
    {
        Support::CriticalSectionLock lock(m_mutex);
        m_state = in_state;
        m_connected.Up();
    }

    int GetState()
    {
        Support::CriticalSectionLock lock(m_mutex);
        return m_state;
    }

    void WaitForSession(int in_timeoutMs) { (void)m_connected.Down(static_cast<unsigned int>(in_timeoutMs)); }

    void GrowBuffer(int in_capacity)
    {
        m_buffer.Resize(static_cast<size_t>(in_capacity) + 1);
        m_capacity = in_capacity;
    }

    Support::ILogger& m_log;
    zhandle_t* m_handle;
    String_vector m_children;
    // One byte more than m_capacity, for the terminating zero.
    Support::AutoArrayPtr<char> m_buffer;
    int m_capacity;

private:
    Support::Semaphore m_connected;
    Support::CriticalSection m_mutex;
    int m_state;
};

void DruneZooKeeperWatcher(zhandle_t* in_handle, int in_type, int in_state, const char* in_path, void* in_context)
{
    DruneAutoZooKeeperConnection& connection = *static_cast<DruneAutoZooKeeperConnection*>(in_context);
    const char* const function = "DruneZooKeeperWatcher";
    Debug(connection.m_log, function, std::string("ZooKeeper Event: ") + ZooKeeperEventName(in_type));
    Debug(connection.m_log, function, std::string("ZooKeeper State: ") + ZooKeeperStateName(in_state));
    if (nullptr != in_path)
    {
        Debug(connection.m_log, function, std::string("ZooKeeper znode path: ") + in_path);
    }
    if (ZOO_SESSION_EVENT != in_type ||
        (ZOO_CONNECTED_STATE != in_state && ZOO_AUTH_FAILED_STATE != in_state &&
         ZOO_EXPIRED_SESSION_STATE != in_state))
    {
        return;
    }
    if (ZOO_CONNECTED_STATE == in_state)
    {
        Debug(connection.m_log, function,
              "Negotiated ZooKeeper session timeout: " + std::to_string(zoo_recv_timeout(in_handle)) +
                  " milliseconds");
    }
    connection.SetState(in_state);
}

// A namespace path the ensemble has no znode for. In ActivePassiveHA mode
// the path listed is the namespace's "instances" child: a namespace that
// exists without it holds no ActivePassiveHA record.
[[noreturn]] void ThrowMissingPath(DruneAutoZooKeeperConnection& in_connection, const DruneSettings& in_settings,
                                   const std::string& in_path)
{
    if (in_path != in_settings.m_zkNamespace)
    {
        Stat stat;
        if (ZOK == zoo_exists(in_connection.m_handle, in_settings.m_zkNamespace.c_str(), 0, &stat))
        {
            ThrowNamespaceError("DruneZkNoActiveRecordError", in_settings, in_settings.m_zkNamespace);
        }
    }
    ThrowNamespaceError("DruneZkNamespaceMissingError", in_settings, in_settings.m_zkNamespace);
}

// True when the attempt listed the children; false when its session
// expired, so that another attempt may follow.
bool ConnectAndListChildren(DruneAutoZooKeeperConnection& io_connection, const DruneSettings& in_settings,
                            const std::string& in_path, int in_sessionTimeoutMs, Support::ILogger& in_log)
{
    io_connection.m_handle =
        zookeeper_init2(in_settings.m_discoveryHosts.c_str(), DruneZooKeeperWatcher, in_sessionTimeoutMs, nullptr,
                        &io_connection, 0, &DruneZooKeeperLogRoute::LogLine);
    bool listed = false;
    std::string cause = "the ZooKeeper client did not start for this host list";
    if (nullptr != io_connection.m_handle)
    {
        int result = ZOK;
        if (!in_settings.m_zkAuthScheme.empty())
        {
            result = zoo_add_auth(io_connection.m_handle, in_settings.m_zkAuthScheme.c_str(),
                                  in_settings.m_zkAuthCert.data(), static_cast<int>(in_settings.m_zkAuthCert.size()),
                                  nullptr, nullptr);
            LogIfError(in_log, result, "DiscoverHiveServerInstanceInternal", "zoo_add_auth");
            cause = std::string("adding the ZKAuthScheme authentication failed: ") + zerror(result);
        }
        if (ZOK == result)
        {
            io_connection.WaitForSession(in_sessionTimeoutMs);
            const int state = io_connection.GetState();
            if (ZOO_CONNECTED_STATE == state)
            {
                result = zoo_get_children(io_connection.m_handle, in_path.c_str(), 0, &io_connection.m_children);
                LogIfError(in_log, result, "GetServerHostAndPortInternal", "zoo_get_children");
                // The ensemble answered: what it lacks is told as such.
                if (ZNONODE == result)
                {
                    ThrowMissingPath(io_connection, in_settings, in_path);
                }
                listed = ZOK == result;
                cause = "listing " + in_path + " failed: " + zerror(result);
            }
            else if (ZOO_AUTH_FAILED_STATE == state)
            {
                cause = "it refused the ZKAuthScheme authentication";
            }
            else
            {
                cause = SessionWaitCause(in_settings, in_sessionTimeoutMs);
            }
        }
    }
    if (!listed && ZOO_EXPIRED_SESSION_STATE != io_connection.GetState())
    {
        ThrowConnectionError(in_settings, cause);
    }
    return listed;
}

void SelectPlainRegistration(const DruneAutoZooKeeperConnection& in_connection, DruneSettings& io_settings,
                             Support::ILogger& in_log)
{
    if (0 == in_connection.m_children.count && !io_settings.m_zkEnableEmulation)
    {
        ThrowNamespaceError("DruneZkNamespaceEmptyError", io_settings, io_settings.m_zkNamespace);
    }
    std::vector<std::string> candidates;
    for (int32_t i = 0; i < in_connection.m_children.count; ++i)
    {
        const std::string name = in_connection.m_children.data[i];
        Debug(in_log, "SelectOneServerInstance", "Server znode " + std::to_string(i) + ": " + name);
        std::string uri;
        if (DruneZooKeeperClient::ExtractServerUri(name, io_settings.m_zkUriLookupKey, uri))
        {
            candidates.push_back(uri);
        }
    }
    if (candidates.empty())
    {
        ThrowDrune("DruneZkNoServerHostError");
    }
    const std::string chosen = DruneServerListsManager::GetInstance().SelectServer(
        io_settings.m_discoveryHosts, candidates, io_settings.m_enableZkRoundRobinStrategy, in_log);
    Debug(in_log, "SelectOneServerInstance", "Selected server URI from ZooKeeper: " + chosen);
    const size_t colon = chosen.find(':');
    io_settings.m_host = chosen.substr(0, colon);
    io_settings.m_port = Support::NumberConverter::ConvertStringToUInt16(chosen.substr(colon + 1), true);
}

// The length of the child's record in the attempt's buffer, which grows
// until the record fits; -1 for a child without data.
int ReadRecord(DruneAutoZooKeeperConnection& io_connection, const std::string& in_path, Support::ILogger& in_log)
{
    if (0 == io_connection.m_capacity)
    {
        io_connection.GrowBuffer(BUFFER_STEP);
    }
    while (true)
    {
        int length = io_connection.m_capacity;
        Stat stat;
        const int result = zoo_get(io_connection.m_handle, in_path.c_str(), 0, io_connection.m_buffer.Get(), &length,
                                   &stat);
        if (ZOK != result)
        {
            LogIfError(in_log, result, "SelectOneServerInstance", "zoo_get");
            ThrowDrune("DruneZkNoServerHostError");
        }
        if (length < io_connection.m_capacity)
        {
            return length;
        }
        io_connection.GrowBuffer(io_connection.m_capacity + BUFFER_STEP);
    }
}

void SelectActivePassiveHARecord(DruneAutoZooKeeperConnection& io_connection, const std::string& in_path,
                                 DruneSettings& io_settings, Support::ILogger& in_log)
{
    if (io_settings.m_zkEnableEmulation)
    {
        ClientLog::Entrance(in_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "EmulateZooKeeperBuffer");
        std::string record = DruneZooKeeperParser::BuildEmulatedRecord(io_settings);
        if (!DruneZooKeeperParser::ParseActivePassiveHAInstance(&record[0], io_settings, in_log))
        {
            ThrowDrune("DruneZkNoServerHostError");
        }
        return;
    }
    for (int32_t i = 0; i < io_connection.m_children.count; ++i)
    {
        const std::string name = io_connection.m_children.data[i];
        Debug(in_log, "SelectOneServerInstance", "HS2 Intractivce Instance znode " + std::to_string(i) + ": " + name);
        const int length = ReadRecord(io_connection, in_path + "/" + name, in_log);
        // A child without data is no record (the client reports a negative
        // length, and nothing may be written before the buffer).
        if (length <= 0)
        {
            Debug(in_log, "SelectOneServerInstance", "Skipping znode " + name + " without data");
            continue;
        }
        io_connection.m_buffer.Get()[length] = '\0';
        if (DruneZooKeeperParser::ParseActivePassiveHAInstance(io_connection.m_buffer.Get(), io_settings, in_log))
        {
            return;
        }
    }
    ThrowNamespaceError("DruneZkNoActiveRecordError", io_settings, io_settings.m_zkNamespace);
}

std::string LastPathComponent(const std::string& in_path)
{
    const size_t slash = in_path.rfind('/');
    return (std::string::npos == slash) ? in_path : in_path.substr(slash + 1);
}

std::string SettingsLine(const DruneSettings& in_settings)
{
    const std::string trustedCerts =
        in_settings.m_zkEnableEmulation ? LastPathComponent(in_settings.m_trustedCerts) : in_settings.m_trustedCerts;
    return "m_host:" + in_settings.m_host + "; m_port:" + std::to_string(in_settings.m_port) +
           "; m_transportMode:" + std::to_string(static_cast<int>(in_settings.m_transportMode)) +
           "; m_httpAuthType:" + std::to_string(static_cast<int>(in_settings.m_httpAuthType)) +
           "; m_saslAuthMech:" + std::to_string(static_cast<int>(in_settings.m_saslAuthMech)) +
           "; m_httpPath:" + in_settings.m_httpPath + "; m_krbServiceName:" + in_settings.m_krbServiceName +
           "; m_krbHostFQDN:" + in_settings.m_krbHostFQDN + "; m_krbRealm:" + in_settings.m_krbRealm +
           "; m_enableSSL:" + (in_settings.m_isSSL ? "true" : "false") + "; m_trustedCaCertsPemFile:" + trustedCerts;
}

} // namespace

bool DruneZooKeeperClient::ExtractServerUri(const std::string& in_childName, const std::string& in_lookupKey,
                                            std::string& out_uri)
{
    // Only the first occurrence of the key counts, wherever it stands.
    const size_t key = in_childName.find(in_lookupKey);
    const size_t equals = key + in_lookupKey.size();
    if (std::string::npos == key || equals >= in_childName.size() || '=' != in_childName[equals])
    {
        return false;
    }
    const size_t end = in_childName.find(';', equals + 1);
    const std::string uri =
        in_childName.substr(equals + 1, (std::string::npos == end) ? std::string::npos : end - equals - 1);
    const size_t colon = uri.find(':');
    if (std::string::npos == colon || 0 == colon || colon + 1 == uri.size())
    {
        return false;
    }
    try
    {
        (void)Support::NumberConverter::ConvertStringToUInt16(uri.substr(colon + 1), true);
    }
    catch (...)
    {
        return false;
    }
    out_uri = uri;
    return true;
}

void DruneZooKeeperClient::DiscoverServerInstance(DruneSettings& io_settings, Support::ILogger& in_log)
{
    ClientLog::Entrance(in_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "DiscoverServerInstance");
    std::string path = io_settings.m_zkNamespace;
    if (std::string::npos != path.find(ACTIVE_PASSIVE_HA) || io_settings.m_zkForceActivePassiveHA)
    {
        path += INSTANCES;
        io_settings.m_zkForceActivePassiveHA = true;
    }
    // Outlives the connection: ZooKeeper logs until its handle is closed.
    const DruneZooKeeperLogRoute logRoute(in_log);
    // Every attempt's session, and so the wait for every member of the
    // ensemble, ends within the login time-out.
    const std::optional<Clock::time_point> deadline = DiscoveryDeadline(io_settings);
    Support::AutoPtr<DruneAutoZooKeeperConnection> connection;
    for (int attempt = 1;; ++attempt)
    {
        connection.Attach(new DruneAutoZooKeeperConnection(in_log));
        if (io_settings.m_zkEnableEmulation)
        {
            break;
        }
        const int sessionTimeoutMs = SessionTimeoutWithin(io_settings.m_zkSessionTimeoutMs, deadline);
        if (0 == sessionTimeoutMs)
        {
            Debug(in_log, "DiscoverServerInstanceInternal",
                  "The login time-out ended the ZooKeeper discovery before attempt " + std::to_string(attempt) + ".");
            const std::string cause =
                "the login time-out (SQL_ATTR_LOGIN_TIMEOUT) ended the connect before discovery attempt " +
                std::to_string(attempt);
            ThrowConnectionError(io_settings, cause);
        }
        Debug(in_log, "DiscoverServerInstanceInternal",
              "ZooKeeper discovery attempt " + std::to_string(attempt) + " of " +
                  std::to_string(MAX_CONNECT_ATTEMPTS) + ": ensemble " + io_settings.m_discoveryHosts + ", znode " +
                  path + ", session time-out " + std::to_string(sessionTimeoutMs) + " ms.");
        if (ConnectAndListChildren(*connection, io_settings, path, sessionTimeoutMs, in_log))
        {
            break;
        }
        if (MAX_CONNECT_ATTEMPTS == attempt)
        {
            ThrowConnectionError(io_settings, "its session expired on each of the " +
                                                  std::to_string(MAX_CONNECT_ATTEMPTS) + " discovery attempts");
        }
        Debug(in_log, "DiscoverServerInstanceInternal",
              "The ZooKeeper session expired on attempt " + std::to_string(attempt) + "; trying again.");
    }
    if (io_settings.m_zkForceActivePassiveHA)
    {
        SelectActivePassiveHARecord(*connection, path, io_settings, in_log);
    }
    else
    {
        SelectPlainRegistration(*connection, io_settings, in_log);
    }
    const std::string line = SettingsLine(io_settings);
    if (io_settings.m_zkEnableEmulation)
    {
        ThrowDrune("DruneZkEmulatedSettings", {line});
    }
    Debug(in_log, "DiscoverServerInstance", line);
}

} // namespace Drune
} // namespace Tavro
