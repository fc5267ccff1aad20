// Every call of a HiveServer2 connection over HTTP: forwarded to an inner
// sign-in client that the connection factory builds on first need and again
// after a reset, and repeated after Retry-After answers (within each status'
// per-call time budget), once after an OAuth token the transport renewed,
// and while a browser sign-in may be repeated. It keeps the session-tag
// header from OpenSession to CloseSession and tells the fetch logic, through
// DruneRetryOccuredException, when a FetchResults answer followed a wait.
//
// The connection owns one record of what the last HTTP answer said, shared
// by this client and the transports it builds: the HTTP connections of one
// ODBC connection run on different threads and must not write one record.
#pragma once

#include "driver/HiveClient/DruneTCLIServiceIf.h"

#include "Support/AutoPtr.h"
#include "ThriftExtension/TEHTTPSettings.h"

#include <cstdint>

namespace apache {
namespace thrift {
class TException;
} // namespace thrift
} // namespace apache

namespace Tavro {
namespace ThriftExtension {
class ITESignInClock;
class TEOAuthTokenExpiredException;
class TETCLIServiceWebBasedAuthClient;
} // namespace ThriftExtension

namespace Drune {

class DruneSettings;
class DruneHiveCxnFactory;

class DruneTCLIServiceHTTPClient : virtual public DruneTCLIServiceIf
{
public:
    DruneTCLIServiceHTTPClient(DruneSettings& in_settings, DruneHiveCxnFactory& in_factory, Support::ILogger& in_log);
    ~DruneTCLIServiceHTTPClient() override;

#define DRUNE_TCLI_CALL(name, logsHandle)                                                   \
    void name(apache::hive::service::cli::thrift::T##name##Resp& out_response,              \
              const apache::hive::service::cli::thrift::T##name##Req& in_request) override;
#include "driver/HiveClient/DruneTCLIServiceCalls.def"
#undef DRUNE_TCLI_CALL

    // Drops the inner client; the next call builds a new one.
    virtual void ResetTransport();

    // Builds the inner client, and so opens its connection, unless there
    // is one.
    void EnsureInnerClient();
    void Open() override
    {
        EnsureInnerClient();
    }

    // The sleep of the Retry-After waits; not owned, must outlive the client.
    void SetClock(ThriftExtension::ITESignInClock& in_clock) { m_clock = &in_clock; }

    ThriftExtension::TEHTTPSettings& GetAnswerRecord() { return m_answer; }

private:
    template <typename Response, typename Request>
    void Call(const char* in_name,
              void (apache::hive::service::cli::thrift::TCLIServiceIf::*in_call)(Response&, const Request&),
              Response& out_response, const Request& in_request, bool& out_waited);

    void ResetHTTPSettings();
    // The flags, message and status of the last answer.
    void ClearLastAnswer();
    ThriftExtension::TEHTTPResponseType HandleRetryAfterResponse(apache::thrift::TException& in_exception);
    void HandleRetryAfterValues(ThriftExtension::TERetryAfterSettings& io_group);
    void ResetRetryAfterCounters(ThriftExtension::TEHTTPResponseType in_type);
    bool CheckTokenExpiration(ThriftExtension::TEOAuthTokenExpiredException& in_exception);
    bool IsBrowserSignInRepeatPossible() const;

    DruneSettings& m_settings;
    DruneHiveCxnFactory& m_factory;
    Support::AutoPtr<ThriftExtension::TETCLIServiceWebBasedAuthClient> m_client;
    ThriftExtension::TEHTTPSettings m_answer;
    ThriftExtension::ITESignInClock* m_clock;
};

} // namespace Drune
} // namespace Tavro
