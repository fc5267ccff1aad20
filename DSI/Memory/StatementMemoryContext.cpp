#include "DSI/StatementMemoryContext.h"

#include "DSI/IStatement.h"
#include "DSI/MemoryManager.h"
#include "Support/AttributeData.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Tavro.h"

#include <limits>
#include <map>

namespace Tavro {
namespace DSI {

namespace {

// At most one context per statement; the registry only points to them.
struct ContextRegistry
{
    Support::CriticalSection m_lock;
    std::map<IStatement*, StatementMemoryContext*> m_contexts;
};

ContextRegistry& Registry()
{
    static ContextRegistry* registry = new ContextRegistry(); // outlives every static holder of a context
    return *registry;
}

} // namespace

Support::SharedPtr<StatementMemoryContext> StatementMemoryContext::Create(IStatement* in_statement)
{
    TAVRO_ASSERT(nullptr != in_statement);
    ContextRegistry& registry = Registry();
    Support::CriticalSectionLock lock(registry.m_lock);
    auto found = registry.m_contexts.find(in_statement);
    if (registry.m_contexts.end() != found)
    {
        StatementMemoryContext* context = found->second;
        TAVRO_ASSERT(nullptr != context);
        // Only this function, under the registry lock, can take a context back
        // from a count of 0; the final release that count started is still on
        // its way to the registry and must not delete the context.
        if (1 == context->Retain())
        {
            ++context->m_revivals;
        }
        Support::SharedPtr<StatementMemoryContext> shared(context);
        context->Release(); // ours; the shared pointer still holds it
        return shared;
    }
    return Support::SharedPtr<StatementMemoryContext>(new StatementMemoryContext(*in_statement));
}

StatementMemoryContext::StatementMemoryContext(IStatement& in_statement)
    : m_statement(in_statement), m_isCanceled(false), m_revivals(0), m_finalReleases(0)
{
    ContextRegistry& registry = Registry();
    TAVRO_ASSERT(registry.m_contexts.end() == registry.m_contexts.find(&in_statement));
    registry.m_contexts[&in_statement] = this;
}

StatementMemoryContext::~StatementMemoryContext()
{
    try
    {
        MemoryManager::GetInstance()->CleanupMemoryRecords(this);
    }
    catch (...)
    {
        Support::ILogger* log = m_statement.GetLog();
        if (nullptr != log)
        {
            Support::ErrorException::LogCurrentException(*log, "Tavro::DSI", "StatementMemoryContext",
                                                         "~StatementMemoryContext");
        }
        Support::tavro_abort(__func__, __FILE__, __LINE__, "Exception in destructor of StatementMemoryContext");
    }
}

void StatementMemoryContext::OnFinalRelease()
{
    ContextRegistry& registry = Registry();
    {
        Support::CriticalSectionLock lock(registry.m_lock);
        auto found = registry.m_contexts.find(&m_statement);
        TAVRO_ASSERT(registry.m_contexts.end() != found && this == found->second);
        // Every fall to a count of 0 calls here once, and a context taken back
        // by Create falls again later: only the last of these calls, with no
        // holder left, may delete it. The others leave without touching it.
        ++m_finalReleases;
        if (HasReferences() || (m_finalReleases != m_revivals + 1))
        {
            return;
        }
        registry.m_contexts.erase(found);
    }
    delete this;
}

void StatementMemoryContext::SetCancelFlag(bool in_isCanceled)
{
    m_isCanceled.store(in_isCanceled);
}

uint32_t StatementMemoryContext::GetQueryTimeOut() const
{
    const uint64_t seconds = m_statement.GetProperty(DSI_STMT_QUERY_TIMEOUT)->GetUIntNativeValue();
    const uint64_t largest = std::numeric_limits<uint32_t>::max();
    return seconds > largest / 1000 ? static_cast<uint32_t>(largest) : static_cast<uint32_t>(seconds * 1000);
}

} // namespace DSI
} // namespace Tavro
