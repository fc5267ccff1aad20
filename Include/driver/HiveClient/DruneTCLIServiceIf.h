#pragma once

#include "thrift-generated/TCLIService.h"

#include <chrono>
#include <exception>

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

    // True once a call on it ended before the first byte of its reply (a
    // cancel, a time-out): the stream is whole, the reply still to come. It
    // serves no other call until that reply has been read and dropped.
    virtual bool IsLateReplyDue() const { return false; }

    // Reads and drops the late reply, waiting for it at most in_bound; the
    // socket then waits by the settings' time-outs again. True when the
    // connection is in step afterwards: a reply that does not begin in time
    // leaves it due, one that breaks off puts it out of step.
    virtual bool DrainLateReply(std::chrono::milliseconds in_bound)
    {
        (void)in_bound;
        return !IsOutOfStep() && !IsLateReplyDue();
    }

    // Whether bytes, a close or a reset wait on its socket now, without
    // waiting: on an idle connection, that the peer or the network ended
    // it; on one whose late reply is due, that the reply has come.
    virtual bool HasBytesWaiting();

    // The columns of an executed statement's result and its first page, both
    // asked before the first reply is read: a server answers a connection's
    // calls in turn. False, with nothing sent, over a connection whose
    // exchanges are each a request of their own (HTTP): each is asked apart.
    // The page is read as the caller reads pages (its packed cells), the
    // columns as when asked alone.
    // A failure of the page's reply that leaves the columns read (an
    // exception or a reply garbled) comes back in out_pageFailure; a
    // transport's failure (a time-out, a cancel, a lost connection) is thrown.
    virtual bool GetResultSetMetadataAndFirstPage(
        apache::hive::service::cli::thrift::TGetResultSetMetadataResp& out_metadata,
        const apache::hive::service::cli::thrift::TGetResultSetMetadataReq& in_metadataRequest,
        apache::hive::service::cli::thrift::TFetchResultsResp& out_page,
        const apache::hive::service::cli::thrift::TFetchResultsReq& in_pageRequest,
        std::exception_ptr& out_pageFailure);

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
