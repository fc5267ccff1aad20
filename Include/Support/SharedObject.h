#pragma once

#include "Support/Tavro.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#ifndef TAVRO_SIZE_MAX
#define TAVRO_SIZE_MAX SIZE_MAX
#endif

namespace Tavro {
namespace Support {

// Base of objects shared across threads (message sources, diagnostic bodies).
// The count starts at 0; the first SharedPtr makes it 1, and the release that
// brings it back to 0 calls OnFinalRelease(), which deletes the object.
// Retain and Release are const so that holders of const objects can share them.
class ThreadSafeSharedObject
{
public:
    ThreadSafeSharedObject() : m_refCount(0) {}

    // A copy is a new object: nobody holds it yet.
    ThreadSafeSharedObject(const ThreadSafeSharedObject&) : m_refCount(0) {}
    ThreadSafeSharedObject& operator=(const ThreadSafeSharedObject&) { return *this; }

    virtual ~ThreadSafeSharedObject();

    // Answers the count after the retain: 1 means the object was taken back
    // from a count of 0, whose final release may still be under way.
    uint32_t Retain() const;

    // Answers the count after the release.
    uint32_t Release() const;

    bool HasReferences() const { return 0 != m_refCount.load(std::memory_order_acquire); }

    // For objects that must start life already held (count set before any share).
    void OverrideInitialReferenceCount(unsigned int in_count);

protected:
    virtual void OnFinalRelease();

private:
    mutable std::atomic<uint32_t> m_refCount;
};

// Base of objects whose shares all stay on one thread at a time (files, the SQL
// engine's trees): a plain count, deleted by the last Release.
class UnsafeSharedObject
{
public:
    UnsafeSharedObject() : m_refCount(0) {}
    UnsafeSharedObject(const UnsafeSharedObject&) : m_refCount(0) {}
    UnsafeSharedObject& operator=(const UnsafeSharedObject&) { return *this; }

    // Pure, so that no object is of this class alone: the compiler then never
    // guesses it as the dynamic type when devirtualizing the delete below,
    // a guess that GCC flags at a base's offset in multiply derived nodes.
    virtual ~UnsafeSharedObject() = 0;

    void Retain() const
    {
        TAVRO_ASSERT(m_refCount < TAVRO_SIZE_MAX);
        ++m_refCount;
    }

    size_t Release() const
    {
        TAVRO_ASSERT(m_refCount > 0);
        const size_t remaining = --m_refCount;
        if (0 == remaining)
        {
            delete this;
        }
        return remaining;
    }

private:
    mutable size_t m_refCount;
};

inline UnsafeSharedObject::~UnsafeSharedObject()
{
    TAVRO_ASSERT(!m_refCount);
}

// The same plain counting mixed into an existing class T.
template <class T>
class UnsafeSharedObjectT : public T
{
public:
    template <class... Args>
    explicit UnsafeSharedObjectT(Args&&... in_args) : T(std::forward<Args>(in_args)...), m_refCount(0)
    {
    }

    UnsafeSharedObjectT(const UnsafeSharedObjectT& in_other) : T(in_other), m_refCount(0) {}
    UnsafeSharedObjectT& operator=(const UnsafeSharedObjectT& in_other)
    {
        T::operator=(in_other);
        return *this;
    }

    ~UnsafeSharedObjectT() { TAVRO_ASSERT(!m_refCount); }

    void Retain() const
    {
        TAVRO_ASSERT(m_refCount < TAVRO_SIZE_MAX);
        ++m_refCount;
    }

    size_t Release() const
    {
        TAVRO_ASSERT(m_refCount > 0);
        const size_t remaining = --m_refCount;
        if (0 == remaining)
        {
            delete this;
        }
        return remaining;
    }

private:
    mutable size_t m_refCount;
};

// One share of a reference-counted T (anything with Retain and Release).
// Assignment retains the new object before releasing the old one, so assigning
// an object to the holder that already holds it is safe.
template <class T>
class SharedPtr
{
public:
    SharedPtr() : m_object(nullptr) {}

    SharedPtr(T* in_object) : m_object(in_object) { RetainIfSet(m_object); }

    SharedPtr(const SharedPtr& in_other) : m_object(in_other.m_object) { RetainIfSet(m_object); }

    template <class U>
    SharedPtr(const SharedPtr<U>& in_other) : m_object(in_other.Get())
    {
        RetainIfSet(m_object);
    }

    SharedPtr(SharedPtr&& in_other) noexcept : m_object(in_other.m_object) { in_other.m_object = nullptr; }

    ~SharedPtr() { ReleaseIfSet(m_object); }

    SharedPtr& operator=(const SharedPtr& in_other)
    {
        Reset(in_other.m_object);
        return *this;
    }

    SharedPtr& operator=(SharedPtr&& in_other) noexcept
    {
        if (this != &in_other)
        {
            T* old = m_object;
            m_object = in_other.m_object;
            in_other.m_object = nullptr;
            ReleaseIfSet(old);
        }
        return *this;
    }

    SharedPtr& operator=(T* in_object)
    {
        Reset(in_object);
        return *this;
    }

    void Reset(T* in_object = nullptr)
    {
        RetainIfSet(in_object);
        T* old = m_object;
        m_object = in_object;
        ReleaseIfSet(old);
    }

    T* Get() const { return m_object; }
    bool IsNull() const { return nullptr == m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }

    bool operator==(const SharedPtr& in_other) const { return m_object == in_other.m_object; }
    bool operator!=(const SharedPtr& in_other) const { return m_object != in_other.m_object; }

private:
    static void RetainIfSet(T* in_object)
    {
        if (in_object)
        {
            in_object->Retain();
        }
    }

    static void ReleaseIfSet(T* in_object)
    {
        if (in_object)
        {
            in_object->Release();
        }
    }

    T* m_object;
};

} // namespace Support
} // namespace Tavro
