#pragma once

#include "thrift-generated/TCLIService.h"

namespace apache {
namespace thrift {
namespace transport {
class TSocket;
}
} // namespace thrift
} // namespace apache

namespace Tavro {
namespace Support {
class ILogger;
}

namespace Drune {

// The product's TCLIService call interface: the generated interface, a
// default for the two calls the product's servers do not offer, and a handle
// on the connection's socket, through which the pool changes the time-outs of
// a live connection. The socket is never owned.
class DruneTCLIServiceIf : virtual public apache::hive::service::cli::thrift::TCLIServiceIf
{
public:
    using TSocket = apache::thrift::transport::TSocket;

    explicit DruneTCLIServiceIf(Support::ILogger& in_log);

    // The socket slot is the caller's variable, which must outlive this.
    DruneTCLIServiceIf(TSocket*& in_socket, Support::ILogger& in_log);

    ~DruneTCLIServiceIf() override;

    DruneTCLIServiceIf(const DruneTCLIServiceIf&) = delete;
    DruneTCLIServiceIf& operator=(const DruneTCLIServiceIf&) = delete;

    // May be null.
    TSocket*& GetTSocketPtrRef() { return m_socketRef; }

    // Opens the connection now when it would open at its first call; a
    // connection opened when built has nothing to do.
    virtual void Open() {}

    // True once a call on it ended before its reply was read whole (a
    // cancel, a time-out, a lost or garbled reply, a reply that was another
    // call's): its stream is out of step, and it serves no other call.
    virtual bool IsOutOfStep() const { return false; }

    // Not offered by the product's servers: raise without sending anything.
    void CloseImpalaOperation(apache::hive::service::cli::thrift::TCloseImpalaOperationResp& out_response,
                              const apache::hive::service::cli::thrift::TCloseImpalaOperationReq& in_request) override;
    void GetLog(apache::hive::service::cli::thrift::TGetLogResp& out_response,
                const apache::hive::service::cli::thrift::TGetLogReq& in_request) override;

protected:
    TSocket* m_socket = nullptr;
    Support::ILogger* m_log;

private:
    TSocket*& m_socketRef;
};

} // namespace Drune
} // namespace Tavro
