// The operation handle of one execution as a cancelling thread may read it.
// The executing thread fills its ExecuteStatement reply in place while a
// cancel may come from another thread: it publishes the handle here once
// the reply is whole, and the cancel reads it only from here. A cancel that
// comes before the handle is kept, and the executing thread sends it as
// soon as the handle arrives. A cancel sent with the handle is in flight
// until it is answered: the handle is withdrawn (and so the operation closed)
// only after that, since a close that overtook the cancel would leave the
// server answering the cancel with an unknown handle.
#pragma once

#include <thrift-generated/TCLIService_types.h>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace Tavro {
namespace Drune {

class DrunePublishedOperationHandle
{
public:
    DrunePublishedOperationHandle() = default;
    DrunePublishedOperationHandle(const DrunePublishedOperationHandle&) = delete;
    DrunePublishedOperationHandle& operator=(const DrunePublishedOperationHandle&) = delete;

    // A new execution: neither a handle nor a kept cancel.
    void Reset();
    // The handle goes (a new ExecuteStatement follows, or the operation is
    // to be closed), once every cancel sent for it has been answered; a
    // kept cancel stays for the next handle.
    void Withdraw();
    // Makes the handle readable; true when a cancel was kept for it, which
    // the caller is then to send (the kept cancel is consumed).
    bool Publish(const apache::hive::service::cli::thrift::TOperationHandle& in_handle);
    // The published handle; without one, the cancel is kept and nothing is
    // answered. A handle returned is in flight until CancelAnswered.
    std::optional<apache::hive::service::cli::thrift::TOperationHandle> GetOrKeepCancel();
    // The cancel sent with a handle GetOrKeepCancel returned was answered,
    // or failed.
    void CancelAnswered();

private:
    // Made with every execution: a plain mutex and condition cost nothing
    // to make, and none of the calls below takes the mutex twice.
    std::mutex m_lock;
    // Signalled when the last cancel in flight is answered.
    std::condition_variable m_cancelsAnswered;
    std::optional<apache::hive::service::cli::thrift::TOperationHandle> m_handle;
    bool m_isCancelKept = false;
    int m_cancelsInFlight = 0;
};

} // namespace Drune
} // namespace Tavro
