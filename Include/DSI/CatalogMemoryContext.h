#pragma once

#include "DSI/IMemoryContext.h"
#include "Support/SharedObject.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace DSI {

// The memory context of a catalog result: a query of its own, outside the
// memory limit (its reservations never wait; beyond them it swaps), with the
// cancel flag and query time-out of the statement it works for. An
// application keeps a result open while it describes tables; a catalog call
// that waited for that result's memory would wait for ever. Its destruction
// removes its books.
class CatalogMemoryContext : public IMemoryContext
{
public:
    explicit CatalogMemoryContext(IMemoryContext& in_statementContext);

    const std::atomic<bool>& IsCanceled() const override;
    const void* GetQuerySpecificID() const override { return this; }
    uint32_t GetQueryTimeOut() const override;
    bool IsOutsideBudget() const override { return true; }

private:
    ~CatalogMemoryContext() override;

    Support::SharedPtr<IMemoryContext> m_statementContext;
};

} // namespace DSI
} // namespace Tavro
