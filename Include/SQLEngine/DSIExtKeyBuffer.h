#pragma once

#include "SQLEngine/DSIExtKeySegment.h"
#include "Support/AutoPtr.h"
#include "SQLEngine/SEFixedValueTypes.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

// The storage behind a key segment. Data and length always describe the
// current value (null data, length 0: no value), so a segment is built from
// a buffer by copying the two.
class DSIExtKeyBuffer
{
public:
    virtual ~DSIExtKeyBuffer() = default;

    DSIExtKeyBuffer(const DSIExtKeyBuffer&) = delete;
    DSIExtKeyBuffer& operator=(const DSIExtKeyBuffer&) = delete;

    // A new buffer holding its own copy of the value.
    virtual Support::AutoPtr<DSIExtKeyBuffer> Clone() const = 0;
    // Makes the buffer describe the segment's value.
    virtual void SetValue(const DSIExtKeySegment& in_segment) = 0;

    bool IsOwning() const { return m_isOwning; }
    const void* GetData() const { return m_data; }
    uint32_t GetLength() const { return m_length; }
    DSIExtKeySegment GetSegment() const { return DSIExtKeySegment(m_data, m_length); }

    // The buffer for keys of the type: variable-length (owning or attached)
    // for character, binary and driver-defined types, a fixed-length one
    // otherwise. An unsupported type raises "SQLTypeNotSupported".
    static Support::AutoPtr<DSIExtKeyBuffer> CreateBuffer(const Support::SqlTypeMetadata& in_type, bool in_owning);
    // The size and alignment of the value a fixed-length buffer of the type
    // holds; false when CreateBuffer makes another kind (or refuses the type).
    static bool GetFixedLayout(const Support::SqlTypeMetadata& in_type, uint32_t& out_size, uint32_t& out_alignment);

protected:
    explicit DSIExtKeyBuffer(bool in_isOwning) : m_data(nullptr), m_length(0), m_isOwning(in_isOwning) {}

    const void* m_data;
    uint32_t m_length;

private:
    const bool m_isOwning;
};

// Refers to the caller's bytes, which must outlive it.
class DSIExtAttachedKeyBuffer : public DSIExtKeyBuffer
{
public:
    DSIExtAttachedKeyBuffer() : DSIExtKeyBuffer(false) {}

    // An owning variable-length copy.
    Support::AutoPtr<DSIExtKeyBuffer> Clone() const override;
    void SetValue(const DSIExtKeySegment& in_segment) override;
};

// Owns a copy of the bytes; its storage only grows, so refilling it with
// values that fit allocates nothing.
class DSIExtVarLengthKeyBuffer : public DSIExtKeyBuffer
{
public:
    DSIExtVarLengthKeyBuffer();
    // A copy of the bytes in storage of exactly that size; null bytes: empty.
    DSIExtVarLengthKeyBuffer(const void* in_bytes, uint32_t in_length);

    Support::AutoPtr<DSIExtKeyBuffer> Clone() const override;
    void SetValue(const DSIExtKeySegment& in_segment) override;

    uint32_t GetCapacity() const { return m_capacity; }

private:
    Support::AutoArrayPtr<unsigned char> m_storage;
    uint32_t m_capacity;
};

namespace Impl {
// The invalid-argument error of a segment shorter than its key type.
[[noreturn]] void ThrowShortKeySegment();
} // namespace Impl

// Owns one value of T inside the buffer. The value starts zeroed and a
// clone of an empty buffer is empty, so an unset endpoint never turns into a
// key read from stray storage. A non-null segment shorter than T raises the
// invalid-argument error instead of reading past its bytes.
template <typename T>
class DSIExtFixedLengthKeyBuffer : public DSIExtKeyBuffer
{
    static_assert(std::is_trivially_copyable<T>::value, "fixed-length keys are copied bitwise");

public:
    DSIExtFixedLengthKeyBuffer() : DSIExtKeyBuffer(true), m_value() {}

    Support::AutoPtr<DSIExtKeyBuffer> Clone() const override
    {
        Support::AutoPtr<DSIExtFixedLengthKeyBuffer> clone(new DSIExtFixedLengthKeyBuffer());
        if (nullptr != m_data)
        {
            clone->Store(m_value);
        }
        return Support::AutoPtr<DSIExtKeyBuffer>(clone.Detach());
    }

    void SetValue(const DSIExtKeySegment& in_segment) override
    {
        if (in_segment.IsNull())
        {
            m_data = nullptr;
            m_length = 0;
            return;
        }
        if (in_segment.m_length < sizeof(T))
        {
            Impl::ThrowShortKeySegment();
        }
        T value;
        std::memcpy(static_cast<void*>(&value), in_segment.m_data, sizeof(T));
        Store(value);
    }

    const T& GetValue() const { return m_value; }

private:
    void Store(const T& in_value)
    {
        m_value = in_value;
        m_data = &m_value;
        m_length = sizeof(T);
    }

    T m_value;
};

#define DSIEXT_DECLARE_FIXED_KEY(T) extern template class DSIExtFixedLengthKeyBuffer<T>;
SE_FIXED_VALUE_TYPES(DSIEXT_DECLARE_FIXED_KEY)
#undef DSIEXT_DECLARE_FIXED_KEY

} // namespace SQLEngine
} // namespace Tavro
