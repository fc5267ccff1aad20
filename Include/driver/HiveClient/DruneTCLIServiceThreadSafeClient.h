#pragma once

#include "Support/CriticalSection.h"
#include "ThriftExtension/TEBoundedBinaryProtocol.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"

#include <thrift/transport/TTransportException.h>

#include <atomic>
#include <string>

namespace apache {
namespace thrift {
namespace transport {
class TETSocket;
}
} // namespace thrift
} // namespace apache

namespace Tavro {
namespace Drune {

class DruneSettings;

// The generated client of a binary, SASL or TLS connection, made on the
// driver's own protocol: the generated reads of a reply call the protocol's
// inline reads, with no virtual call per field.
using DruneStreamClient =
    apache::hive::service::cli::thrift::TCLIServiceClientT<apache::thrift::protocol::TEBoundedBinaryProtocol>;

// The outermost wrapper of every HiveServer2 connection: each call runs under
// one recursive mutex for the whole exchange, so statement, fetch, heartbeat
// and cancel calls from different threads become one sequence on the wire.
// Owns the inner client (and with it the transport chain); the socket given
// is only remembered for GetTSocketPtrRef.  An inner client that opens its
// socket later, or opens a new one, lends its own socket slot instead, so
// that the bounds set through this wrapper reach the socket in use.
class DruneTCLIServiceThreadSafeClient : virtual public DruneTCLIServiceIf
{
public:
    DruneTCLIServiceThreadSafeClient(apache::hive::service::cli::thrift::TCLIServiceIf* in_client,
                                     DruneSettings& in_settings, Support::ILogger* in_log, TSocket* in_socket);

    // Takes over in_client and follows its socket slot.
    DruneTCLIServiceThreadSafeClient(DruneTCLIServiceIf* in_client, DruneSettings& in_settings,
                                     Support::ILogger* in_log);

    ~DruneTCLIServiceThreadSafeClient() override;

    // The inner client's, when it is one of the product's.
    void Open() override;

    bool IsOutOfStep() const override { return m_isOutOfStep.load(); }
    bool IsLateReplyDue() const override { return m_lateRepliesDue.load() > 0; }
    bool DrainLateReply(std::chrono::milliseconds in_bound) override;

#define DRUNE_TCLI_CALL(name, logsHandle)                                      \
    void name(apache::hive::service::cli::thrift::T##name##Resp& out_response, \
              const apache::hive::service::cli::thrift::T##name##Req& in_request) override;
#include "driver/HiveClient/DruneTCLIServiceCalls.def"
#undef DRUNE_TCLI_CALL

    // Over a binary, SASL or TLS stream.
    bool GetResultSetMetadataAndFirstPage(
        apache::hive::service::cli::thrift::TGetResultSetMetadataResp& out_metadata,
        const apache::hive::service::cli::thrift::TGetResultSetMetadataReq& in_metadataRequest,
        apache::hive::service::cli::thrift::TFetchResultsResp& out_page,
        const apache::hive::service::cli::thrift::TFetchResultsReq& in_pageRequest,
        std::exception_ptr& out_pageFailure) override;

private:
    template <bool LOGS_HANDLE, typename Response, typename Request>
    void Call(const char* in_name,
              void (apache::hive::service::cli::thrift::TCLIServiceIf::*in_call)(Response&, const Request&),
              Response& out_response, const Request& in_request);

    // Under the call's lock: reads the late replies due, or fails as the
    // stream would; sets the connect's bounds.
    void BeginCallLocked();
    // Under the call's lock: runs in_exchange, which reads in_repliesDue
    // replies at most (the last ones sent), and records how the stream is
    // left when it fails.
    template <typename Exchange>
    void ExchangeLocked(const char* in_name, int in_repliesDue, const Exchange& in_exchange);
    void BeforeCall(const apache::hive::service::cli::thrift::TOpenSessionReq& in_request);
    template <typename Request>
    void BeforeCall(const Request&)
    {
    }

    apache::hive::service::cli::thrift::TCLIServiceIf* m_client;
    // m_client when it opens itself, found once: every statement opens it.
    DruneTCLIServiceIf* m_openable = nullptr;
    Support::CriticalSection m_mutex;
    DruneSettings& m_settings;
    // Under the call's lock: the first failure that put it out of step.
    void PutOutOfStep(apache::thrift::transport::TTransportException::TTransportExceptionType in_type,
                      const char* in_cause);

    // Under the call's lock: whether the transport failure ended the call
    // before the first byte of its reply, the request sent whole.
    bool IsCutAtReplyStart(const apache::thrift::transport::TTransportException& in_cause) const;
    // Under the call's lock, a reply read whole: marks the stream at the
    // start of the next reply when no byte of it was read with that one.
    void NoteNextReplyStartLocked();
    // Under the call's lock: reads the late reply and drops it, or fails as
    // the call cut short did (still due, or out of step).
    void DrainLocked();

    // The generated client of a binary, SASL or TLS connection, whose stream
    // a late reply can be read from; null over HTTP, whose exchanges are
    // not resumed.
    DruneStreamClient* m_generated = nullptr;
    // The protocol and socket of m_generated's stream, which can carry two
    // calls before their replies; null otherwise.
    apache::thrift::protocol::TEBoundedBinaryProtocol* m_streamProtocol = nullptr;
    apache::thrift::transport::TETSocket* m_streamSocket = nullptr;
    // Read by the pool and by SQLCancel's thread without the call's lock.
    std::atomic<bool> m_isOutOfStep{false};
    // The replies still to come of calls cut before their reply began.
    std::atomic<int> m_lateRepliesDue{0};
    apache::thrift::transport::TTransportException::TTransportExceptionType m_outOfStepType =
        apache::thrift::transport::TTransportException::UNKNOWN;
    std::string m_outOfStepCause;
};

} // namespace Drune
} // namespace Tavro
