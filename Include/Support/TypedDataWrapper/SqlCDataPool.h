// Released application-buffer holders, handed out again retyped to the C type
// asked for, last released first. Shared by the statements of a connection:
// only the stack is locked, for the push or the pop alone; holders are made
// and retyped outside the lock. Unbounded: it keeps as many holders as were
// ever out at the same time, until it is destroyed.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/TypedDataWrapper/SqlCData.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class SqlCTypeMetadataFactory;

class SqlCDataPool
{
public:
    /// Over the process-wide C type metadata factory.
    SqlCDataPool();
    explicit SqlCDataPool(SqlCTypeMetadataFactory& in_factory);
    ~SqlCDataPool();

    SqlCDataPool(const SqlCDataPool&) = delete;
    SqlCDataPool& operator=(const SqlCDataPool&) = delete;

    /// A holder of the C type, owned by the caller: a pooled one retyped, or
    /// a new one. An unknown C type raises; a pooled holder is then deleted.
    AutoPtr<SqlCData> Get(int16_t in_cType);

    /// Takes the holder back; io_data is empty afterwards. An empty io_data
    /// ends the process.
    void Release(AutoPtr<SqlCData>& io_data);

    /// The number of holders waiting in the pool.
    size_t GetPooledCount();

    /// The process-wide pool: made and deleted by the start-up and shut-down
    /// of the shared singletons, read freely in between; null outside.
    static SqlCDataPool* s_poolInstance;

private:
    SqlCData* Pop();

    AutoVector<SqlCData> m_pooled;
    CriticalSection m_lock;
    SqlCTypeMetadataFactory& m_factory;
};

} // namespace Support
} // namespace Tavro
