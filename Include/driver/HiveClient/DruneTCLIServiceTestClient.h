// The fault-emulation decorator the pool puts around every HiveServer2
// connection when a test turns error emulation on. It owns the connection
// it wraps and passes every call on to it, injecting around the calls what
// the connection's error-emulation record asks for: fetch, transport and
// SQLSTATE errors, checks of request fields and rewritten requests. Each
// emulated failure carries the exception type of the real one.
#pragma once

#include "Support/AutoPtr.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"

#include <cstdint>
#include <set>
#include <string>

namespace Tavro {
namespace Drune {

struct DruneErrorEmulationSettings;
struct DruneFetchErrorEmulationInfo;

class DruneTCLIServiceTestClient : virtual public DruneTCLIServiceIf
{
public:
    // Owns in_inner; in_socket is the inner connection's socket slot, which
    // lives as long as in_inner.
    DruneTCLIServiceTestClient(apache::hive::service::cli::thrift::TCLIServiceIf* in_inner, Support::ILogger* in_log,
                               DruneErrorEmulationSettings& in_settings, TSocket*& in_socket);

    // Forgets the fetch counts of the operations this decorator started and
    // never closed.
    ~DruneTCLIServiceTestClient() override;

    // The inner connection's.
    bool IsOutOfStep() const override;
    bool IsLateReplyDue() const override;
    bool DrainLateReply(std::chrono::milliseconds in_bound) override;

#define DRUNE_TCLI_CALL(name, logsHandle)                                                   \
    void name(apache::hive::service::cli::thrift::T##name##Resp& out_response,              \
              const apache::hive::service::cli::thrift::T##name##Req& in_request) override;
#include "driver/HiveClient/DruneTCLIServiceCalls.def"
#undef DRUNE_TCLI_CALL

    // The operations whose FetchResults calls are counted, across every
    // decorator of the process.
    static size_t CountedOperations();

private:
    // The fetch count of the operation, moved on; true with the error due
    // at this call.
    bool TakeFetchError(const std::string& in_operation, DruneFetchErrorEmulationInfo& out_error);
    void StartCounting(const std::string& in_operation);
    void StopCounting(const std::string& in_operation);
    // The transport error of the first INSERT, when it is due at
    // ExecuteStatement or marked for the operation's status poll.
    void EmulateFirstInsertFailure(const std::string& in_statement,
                                   apache::hive::service::cli::thrift::TExecuteStatementResp& io_response);
    bool TakeMarkedOperation(const std::string& in_operation);
    bool IsEmulatedApi(const char* in_apiName) const;

    Support::AutoPtr<apache::hive::service::cli::thrift::TCLIServiceIf> m_inner;
    DruneErrorEmulationSettings& m_settings;
    // The next status poll of these operations fails; under the record's
    // emulation lock.
    std::set<std::string> m_markedOperations;
    // The operations this decorator registered for fetch counting; under
    // the process-wide lock of the counts.
    std::set<std::string> m_countedOperations;
};

} // namespace Drune
} // namespace Tavro
