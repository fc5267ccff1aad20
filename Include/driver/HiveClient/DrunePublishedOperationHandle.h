// The operation handle of one execution as a cancelling thread may read it.
// The executing thread fills its ExecuteStatement reply in place while a
// cancel may come from another thread: it publishes the handle here once
// the reply is whole, and the cancel reads it only from here. A cancel that
// comes before the handle is kept, and the executing thread sends it as
// soon as the handle arrives.
#pragma once

#include "Support/CriticalSection.h"

#include <thrift-generated/TCLIService_types.h>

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
    // The handle goes (a new ExecuteStatement follows, or the operation was
    // closed); a kept cancel stays for the next handle.
    void Withdraw();
    // Makes the handle readable; true when a cancel was kept for it, which
    // the caller is then to send (the kept cancel is consumed).
    bool Publish(const apache::hive::service::cli::thrift::TOperationHandle& in_handle);
    // The published handle; without one, the cancel is kept and nothing is
    // answered.
    std::optional<apache::hive::service::cli::thrift::TOperationHandle> GetOrKeepCancel();

private:
    Support::CriticalSection m_lock;
    std::optional<apache::hive::service::cli::thrift::TOperationHandle> m_handle;
    bool m_isCancelKept = false;
};

} // namespace Drune
} // namespace Tavro
