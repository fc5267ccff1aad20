/*
 * Keeps an atomic reference count for objects that delete themselves when Release drops the last
 * reference, which requires them to be created with new. Retain and Release retry a
 * compare-exchange, so each check applies to the value actually replaced.
 */
#include "Support/SharedObject.h"

namespace Tavro {
namespace Support {

ThreadSafeSharedObject::~ThreadSafeSharedObject()
{
    TAVRO_ASSERT(!m_refCount);
}

uint32_t ThreadSafeSharedObject::Retain() const
{
    uint32_t current = m_refCount.load(std::memory_order_relaxed);
    do
    {
        if (0xFFFFFFFFu == current)
        {
            tavro_abort(__func__, __FILE__, __LINE__, "Incrementing the refcount should never result in 0.");
        }
    } while (!m_refCount.compare_exchange_weak(current, current + 1, std::memory_order_relaxed));
    return current + 1;
}

uint32_t ThreadSafeSharedObject::Release() const
{
    uint32_t current = m_refCount.load(std::memory_order_relaxed);
    do
    {
        // A release without a matching retain would wrap the count and leak or
        // double-free later; stop here instead.
        TAVRO_ASSERT(current > 0);
    } while (!m_refCount.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel));

    // current holds the count before the decrement, so exactly one caller sees 1.
    if (1 == current)
    {
        const_cast<ThreadSafeSharedObject*>(this)->OnFinalRelease();
    }
    return current - 1;
}

void ThreadSafeSharedObject::OverrideInitialReferenceCount(unsigned int in_count)
{
    // Only for an object nobody has retained yet; otherwise existing references would be
    // overwritten.
    TAVRO_ASSERT(!HasReferences());
    m_refCount.store(in_count, std::memory_order_release);
}

void ThreadSafeSharedObject::OnFinalRelease()
{
    TAVRO_ASSERT(!m_refCount);
    delete this;
}

} // namespace Support
} // namespace Tavro
