#pragma once

#include "Support/Tavro.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Tavro {
namespace Support {

// Deallocators: how a holder frees what it owns.
template <class T>
struct AutoPtr_DefaultDeallocator
{
    static void Free(T* in_object) { delete in_object; }
};

// For holders that only borrow: frees nothing.
template <class T>
struct NonDeleter
{
    static void Free(T*) {}
};

// Sole owner of one object. Not copyable; ownership moves by Detach (or by
// moving the holder).
template <class T, class Deallocator = AutoPtr_DefaultDeallocator<T>>
class AutoPtr
{
public:
    explicit AutoPtr(T* in_object = nullptr) : m_object(in_object) {}

    AutoPtr(const AutoPtr&) = delete;
    AutoPtr& operator=(const AutoPtr&) = delete;

    AutoPtr(AutoPtr&& in_other) noexcept : m_object(in_other.Detach()) {}

    AutoPtr& operator=(AutoPtr&& in_other) noexcept
    {
        if (this != &in_other)
        {
            Attach(in_other.Detach());
        }
        return *this;
    }

    ~AutoPtr() { Deallocator::Free(m_object); }

    // Frees the current object (unless it is the same one) and takes the new one.
    void Attach(T* in_object)
    {
        if (in_object != m_object)
        {
            T* old = m_object;
            m_object = in_object;
            Deallocator::Free(old);
        }
    }

    // Gives the object up without freeing it.
    T* Detach()
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }

    T* Get() const { return m_object; }
    bool IsNull() const { return nullptr == m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }

private:
    T* m_object;
};

// Sole owner of an array made with array new, with its length.
template <class T>
class AutoArrayPtr
{
public:
    AutoArrayPtr() : m_length(0) {}

    // An array of in_length default-constructed elements.
    explicit AutoArrayPtr(size_t in_length) : m_array(new T[in_length]()), m_length(in_length) {}

    // Takes ownership of an array made with array new.
    AutoArrayPtr(T* in_array, size_t in_length) : m_array(in_array), m_length(in_array ? in_length : 0) {}

    AutoArrayPtr(AutoArrayPtr&& in_other) noexcept : m_array(std::move(in_other.m_array)), m_length(in_other.m_length)
    {
        in_other.m_length = 0;
    }

    AutoArrayPtr& operator=(AutoArrayPtr&& in_other) noexcept
    {
        m_array = std::move(in_other.m_array);
        m_length = in_other.m_length;
        in_other.m_length = 0;
        return *this;
    }

    T* Get() const { return m_array.get(); }
    size_t GetLength() const { return m_length; }
    bool IsNull() const { return !m_array; }

    T& operator[](size_t in_index) const { return m_array[in_index]; }

    // A fresh array of in_length default elements; the old elements are not
    // copied. Nothing happens when the length is unchanged and an array exists.
    void Resize(size_t in_length)
    {
        if (!m_array || in_length != m_length)
        {
            std::unique_ptr<T[]> fresh(new T[in_length]());
            m_array = std::move(fresh);
            m_length = in_length;
        }
    }

    void Attach(T* in_array, size_t in_length)
    {
        m_array.reset(in_array);
        m_length = in_array ? in_length : 0;
    }

    T* Detach()
    {
        m_length = 0;
        return m_array.release();
    }

private:
    std::unique_ptr<T[]> m_array;
    size_t m_length;
};

// A vector of owned pointers; null slots are allowed and skipped when freeing.
template <class T, class Deallocator = AutoPtr_DefaultDeallocator<T>>
class AutoVector
{
public:
    typedef std::vector<T*> VectorType;
    typedef typename VectorType::iterator iterator;
    typedef typename VectorType::const_iterator const_iterator;

    AutoVector() = default;
    AutoVector(const AutoVector&) = delete;
    AutoVector& operator=(const AutoVector&) = delete;
    AutoVector(AutoVector&& in_other) noexcept : m_elements(std::move(in_other.m_elements)) {}

    ~AutoVector() { FreeFrom(0); }

    // Appends; the object is freed if appending fails, so it never leaks.
    void TakeOwnership(T* in_object)
    {
        try
        {
            m_elements.push_back(in_object);
        }
        catch (...)
        {
            Deallocator::Free(in_object);
            throw;
        }
    }

    // Shrinking frees the elements beyond in_count. Growing appends in_fill
    // then empty slots; since each slot owns its element, a non-null fill may
    // fill one slot only. When nothing is appended the caller keeps in_fill.
    void DeleteResize(size_t in_count, T* in_fill)
    {
        if (in_count <= m_elements.size())
        {
            FreeFrom(in_count);
            m_elements.resize(in_count);
            return;
        }
        TAVRO_ASSERT((nullptr == in_fill) || (in_count == m_elements.size() + 1));
        m_elements.resize(in_count, nullptr);
        m_elements.back() = in_fill;
    }

    void DeleteClear() { DeleteResize(0, nullptr); }

    // Gives up the element at the index without freeing it; the slot becomes empty.
    T* Detach(size_t in_index)
    {
        T* object = m_elements.at(in_index);
        m_elements[in_index] = nullptr;
        return object;
    }

    // Frees the element at the index and owns in_object in its place; an
    // index beyond the vector is an internal error (in_object is freed).
    void Reset(size_t in_index, T* in_object)
    {
        if (in_index >= m_elements.size())
        {
            Deallocator::Free(in_object);
            TAVRO_ASSERT(in_index < m_elements.size());
        }
        T* old = m_elements[in_index];
        m_elements[in_index] = in_object;
        if (old)
        {
            Deallocator::Free(old);
        }
    }

    size_t size() const { return m_elements.size(); }
    bool empty() const { return m_elements.empty(); }
    void reserve(size_t in_count) { m_elements.reserve(in_count); }
    T* operator[](size_t in_index) const { return m_elements[in_index]; }
    T* at(size_t in_index) const { return m_elements.at(in_index); }
    T* back() const { return m_elements.back(); }
    iterator begin() { return m_elements.begin(); }
    iterator end() { return m_elements.end(); }
    const_iterator begin() const { return m_elements.begin(); }
    const_iterator end() const { return m_elements.end(); }
    const VectorType& GetVector() const { return m_elements; }
    // Exchanges the elements (and so their ownership) with another vector.
    void swap(AutoVector& io_other) noexcept { m_elements.swap(io_other.m_elements); }

private:
    void FreeFrom(size_t in_first)
    {
        for (size_t i = in_first; i < m_elements.size(); ++i)
        {
            if (m_elements[i])
            {
                Deallocator::Free(m_elements[i]);
                m_elements[i] = nullptr;
            }
        }
    }

    VectorType m_elements;
};

// A map from keys to owned values.
template <class K, class V, class Compare = std::less<K>>
class AutoValueMap
{
public:
    typedef std::map<K, V*, Compare> MapType;
    typedef typename MapType::iterator iterator;
    typedef typename MapType::const_iterator const_iterator;

    AutoValueMap() = default;
    explicit AutoValueMap(const Compare& in_compare) : m_map(in_compare) {}
    AutoValueMap(const AutoValueMap&) = delete;
    AutoValueMap& operator=(const AutoValueMap&) = delete;
    AutoValueMap(AutoValueMap&& in_other) noexcept : m_map(std::move(in_other.m_map)) {}

    ~AutoValueMap() { DeleteClear(); }

    // Inserts, or replaces and frees the value the key had. The value is freed
    // if inserting fails, so it never leaks.
    void TakeOwnership(const K& in_key, V* in_value)
    {
        // One search: the place found is where a new key goes.
        iterator found = m_map.lower_bound(in_key);
        if ((found != m_map.end()) && !m_map.key_comp()(in_key, found->first))
        {
            if (found->second != in_value)
            {
                delete found->second;
                found->second = in_value;
            }
            return;
        }
        try
        {
            m_map.emplace_hint(found, in_key, in_value);
        }
        catch (...)
        {
            delete in_value;
            throw;
        }
    }

    void DeleteClear()
    {
        for (auto& entry : m_map)
        {
            delete entry.second;
            entry.second = nullptr;
        }
        m_map.clear();
    }

    // Removes the key and gives its value up without freeing it (null if absent).
    V* Detach(const K& in_key)
    {
        iterator found = m_map.find(in_key);
        if (found == m_map.end())
        {
            return nullptr;
        }
        V* value = found->second;
        m_map.erase(found);
        return value;
    }

    size_t size() const { return m_map.size(); }
    bool empty() const { return m_map.empty(); }
    size_t count(const K& in_key) const { return m_map.count(in_key); }
    iterator find(const K& in_key) { return m_map.find(in_key); }
    const_iterator find(const K& in_key) const { return m_map.find(in_key); }
    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    const MapType& GetMap() const { return m_map; }

private:
    MapType m_map;
};

} // namespace Support
} // namespace Tavro
