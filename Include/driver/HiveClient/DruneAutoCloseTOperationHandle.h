// An operation handle that closes its server operation when it ends, over
// whatever connection the client holds then (a reconnect may have replaced
// the one the operation started on), without throwing.
#pragma once

#include "driver/HiveClient/DruneHiveCxnPool.h"

#include <thrift-generated/TCLIService_types.h>

namespace Tavro {
namespace Support {
class ILogger;
}

namespace Drune {

// Closes a statement's server operation within the statement's bounds: its
// query time-out and SQLCancel. A close cut short leaves the operation to be
// closed with the session; it never throws.
class IDruneOperationCloser
{
public:
    // The handle is taken by value: the last user of one moves it in.
    virtual void CloseWithinBounds(apache::hive::service::cli::thrift::TOperationHandle in_handle,
                                   unsigned in_queryTimeout) noexcept = 0;

    // The execution is over, its operation closed: the statement holds no
    // server connection until its next call.
    virtual void ExecutionEnded() noexcept = 0;

protected:
    ~IDruneOperationCloser() = default;
};

class DruneAutoCloseTOperationHandle
{
public:
    // The handle and the client's connection holder are not owned and must
    // outlive this.
    DruneAutoCloseTOperationHandle(apache::hive::service::cli::thrift::TOperationHandle& in_handle,
                                   bool in_closeOnDestruction,
                                   Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>* in_backendCxn,
                                   Support::ILogger& in_log)
        : m_handle(&in_handle), m_closeOnDestruction(in_closeOnDestruction), m_backendCxn(in_backendCxn), m_log(in_log)
    {
    }

    ~DruneAutoCloseTOperationHandle();

    DruneAutoCloseTOperationHandle(const DruneAutoCloseTOperationHandle&) = delete;
    DruneAutoCloseTOperationHandle& operator=(const DruneAutoCloseTOperationHandle&) = delete;

    void SetCloseOnDestruction(bool in_close) { m_closeOnDestruction = in_close; }
    bool IsCloseOnDestruction() const { return m_closeOnDestruction; }
    apache::hive::service::cli::thrift::TOperationHandle& Get() { return *m_handle; }
    const apache::hive::service::cli::thrift::TOperationHandle& Get() const { return *m_handle; }

private:
    apache::hive::service::cli::thrift::TOperationHandle* m_handle;
    bool m_closeOnDestruction;
    Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>* m_backendCxn;
    Support::ILogger& m_log;
};

} // namespace Drune
} // namespace Tavro
