#include "Support/TypedDataWrapper/SqlCDataPool.h"

#include "Support/CriticalSectionLock.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"

namespace Tavro {
namespace Support {

SqlCDataPool* SqlCDataPool::s_poolInstance = nullptr;

SqlCDataPool::SqlCDataPool() : m_factory(*SingletonWrapperT<SqlCTypeMetadataFactory>::GetInstance()) {}

SqlCDataPool::SqlCDataPool(SqlCTypeMetadataFactory& in_factory) : m_factory(in_factory) {}

SqlCDataPool::~SqlCDataPool() = default;

SqlCData* SqlCDataPool::Pop()
{
    CriticalSectionLock lock(m_lock);
    if (m_pooled.empty())
    {
        return nullptr;
    }
    // The slot is detached before it is dropped, so the vector never frees it.
    SqlCData* data = m_pooled.Detach(m_pooled.size() - 1);
    m_pooled.DeleteResize(m_pooled.size() - 1, nullptr);
    return data;
}

AutoPtr<SqlCData> SqlCDataPool::Get(int16_t in_cType)
{
    AutoPtr<SqlCData> data(Pop());
    if (data.IsNull())
    {
        return AutoPtr<SqlCData>(new SqlCData(m_factory, in_cType));
    }
    // Outside the lock; a failure deletes the holder with the AutoPtr.
    data->SetSqlCType(in_cType);
    return data;
}

void SqlCDataPool::Release(AutoPtr<SqlCData>& io_data)
{
    CriticalSectionLock lock(m_lock);
    TAVRO_ASSERT(!io_data.IsNull());
    // Grow first (geometrically): if that fails, io_data still owns the
    // holder and frees it.
    const size_t capacity = m_pooled.GetVector().capacity();
    if (m_pooled.size() == capacity)
    {
        m_pooled.reserve(0 == capacity ? 8 : 2 * capacity);
    }
    m_pooled.TakeOwnership(io_data.Detach());
}

size_t SqlCDataPool::GetPooledCount()
{
    CriticalSectionLock lock(m_lock);
    return m_pooled.size();
}

} // namespace Support
} // namespace Tavro
