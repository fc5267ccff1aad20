#pragma once

#include "driver/HiveClient/DruneThriftHiveFwd.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"

#include <memory>

namespace apache {
namespace hive {
namespace service {
namespace cli {
namespace thrift {
class TCLIServiceIf;
}
} // namespace cli
} // namespace service
} // namespace hive
namespace thrift {
namespace transport {
class TSocket;
} // namespace transport
} // namespace thrift
} // namespace apache

namespace Tavro {
namespace Support {
class ILogger;
class ICredentials;
} // namespace Support
namespace ThriftExtension {
class TEHTTPSettings;
class TEHttpProxySslSocketFactory;
class TETCLIServiceWebBasedAuthClient;
} // namespace ThriftExtension

namespace Drune {

class DruneSettings;
class DruneTCLIServiceIf;
class DruneKerberosTokenFactory;
class DruneCurrentDatabaseManager;

// Turns the connection settings into a new, open Thrift connection to the
// server; the pool calls it whenever it has no idle connection or must
// replace a broken one. The create operations are virtual so that the pool
// can be exercised over connections it did not build.
class DruneHiveCxnFactory
{
public:
    DruneHiveCxnFactory(DruneSettings& in_settings,
                        Support::ILogger& in_log,
                        Support::ICredentials& in_credentials,
                        DruneCurrentDatabaseManager& in_currentDatabaseManager);

    virtual ~DruneHiveCxnFactory();

    DruneHiveCxnFactory(const DruneHiveCxnFactory&) = delete;
    DruneHiveCxnFactory& operator=(const DruneHiveCxnFactory&) = delete;

    // A new HiveServer2 connection wrapped thread-safe, owned by the caller;
    // with the socket transports it is already open.
    virtual DruneTCLIServiceIf* CreateHS2Cxn(bool in_forceDiscovery);

    virtual DruneTCLIServiceIf* CreateThreadSafeHS2CxnWithoutServiceDiscovery();

    // An open generated client over a socket transport; out_socket receives
    // the socket, which the transport chain owns.
    virtual apache::hive::service::cli::thrift::TCLIServiceIf* CreateNonThreadSafeHS2NonHttpCxn(
        apache::thrift::transport::TSocket*& out_socket);

    // An open HTTP connection: socket, HTTP transport, binary protocol and the
    // sign-in decorator the settings choose, owned by the caller. The
    // transport and the decorator record what each answer said in
    // io_answerRecord, which must outlive them; out_socket receives the
    // socket, which the transport chain owns.
    virtual ThriftExtension::TETCLIServiceWebBasedAuthClient* CreateNonThreadSafeHS2HttpCxn(
        apache::thrift::transport::TSocket*& out_socket, ThriftExtension::TEHTTPSettings& io_answerRecord);

    // An open HiveServer1 connection with its session initialised, owned by
    // the caller.
    virtual Apache::Hadoop::Hive::ThriftHiveIf* CreateHS1Cxn();

    // Created on first call, then the same object.
    ThriftExtension::TEHttpProxySslSocketFactory* GetTSslSocketFactory();
    DruneKerberosTokenFactory* GetKerberosTokenFactory();

    // The settings' SocketTimeout as the socket's receive and send time-outs;
    // 0 means none. While a login deadline is set, no wait (connect
    // included) lasts past it.
    static void ApplySocketTimeout(apache::thrift::transport::TSocket& io_socket, const DruneSettings& in_settings);

    // The settings' SocketTimeout in milliseconds as Thrift takes it: 0 for
    // none, also for a value too large for its int.
    static int SocketTimeoutMilliseconds(const DruneSettings& in_settings);

protected:
    DruneSettings& GetSettings() { return m_settings; }
    Support::ILogger& GetLog() { return m_log; }

private:
    // The discovery branches of CreateHS2Cxn, in their own source file
    // (DruneHiveCxnFactoryDiscovery.cpp): the QLSD loop tries each discovered
    // server in turn and returns the first connection made; the ZooKeeper
    // branch writes the server it chose into the settings.
    DruneTCLIServiceIf* ConnectToServerDiscoveredByQLSD();
    // The HTTP connection wrapped thread-safe; with in_openNow its inner
    // connection is built (and so opened) at once, else on the first call.
    DruneTCLIServiceIf* CreateThreadSafeHS2HttpCxn(bool in_openNow);
    void DiscoverServerByZooKeeper();

    Support::CriticalSection m_lock;
    Support::AutoPtr<ThriftExtension::TEHttpProxySslSocketFactory> m_sslSocketFactory;
    DruneSettings& m_settings;
    Support::ILogger& m_log;
    Support::ICredentials& m_credentials;
    Support::AutoPtr<DruneKerberosTokenFactory> m_kerberosTokenFactory;
    DruneCurrentDatabaseManager& m_currentDatabaseManager;
};

} // namespace Drune
} // namespace Tavro
