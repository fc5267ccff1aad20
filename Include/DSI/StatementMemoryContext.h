#pragma once

#include "DSI/IMemoryContext.h"
#include "Support/SharedObject.h"

#include <atomic>

namespace Tavro {
namespace DSI {

class IStatement;

// The memory context of one DSI statement: everything that works for the
// statement shares it, so their books in the memory manager are kept under one
// query id (the context's own address), one time-out (the statement's query
// time-out) and one cancel flag. Its destruction removes the query's books.
class StatementMemoryContext : public IMemoryContext
{
public:
    // The statement's context, made on the first request and shared after.
    static Support::SharedPtr<StatementMemoryContext> Create(IStatement* in_statement);

    // Set when the statement is cancelled; the canceller then calls
    // MemoryManager::NotifyCancellation so that a waiting requester stops.
    void SetCancelFlag(bool in_isCanceled);

    const std::atomic<bool>& IsCanceled() const override { return m_isCanceled; }
    const void* GetQuerySpecificID() const override { return this; }
    // The statement's DSI_STMT_QUERY_TIMEOUT (seconds) in milliseconds; a
    // time-out beyond 32 bits of milliseconds saturates instead of wrapping
    // to a short one.
    uint32_t GetQueryTimeOut() const override;

protected:
    void OnFinalRelease() override;

private:
    explicit StatementMemoryContext(IStatement& in_statement);
    ~StatementMemoryContext() override;

    IStatement& m_statement;
    std::atomic<bool> m_isCanceled;

    // Guarded by the registry lock: how often Create took the context back
    // from a count of 0, and how many final releases have reached the registry.
    uint64_t m_revivals;
    uint64_t m_finalReleases;
};

} // namespace DSI
} // namespace Tavro
