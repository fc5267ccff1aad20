/*
 * Holds one attribute value of a kind fixed by a tag: a 16, 32 or 64-bit integer, a pointer kept
 * as a number, or an owned string. The MakeNew functions create the object with its tag and fill
 * the matching member of m_value. Clone, Assign, comparison and the getters consult the tag before
 * reading that member, and an unknown tag ends in tavro_abort. Only ATTR_WSTRING owns memory,
 * which is why copying and destruction treat it apart.
 */
#include "Support/AttributeData.h"

#include <utility>

#include "Support/Exceptions/InternalErrors.h"
#include "Support/Tavro.h"

namespace Tavro
{
namespace Support
{
// A getter asked for a kind it cannot represent; the line is the getter's own.
#define REFUSE_TYPE(getter) TAVROTHROW_INVALID_OPR(tavro_wstring(getter))

AttributeData::AttributeData(AttributeType in_type) : m_type(in_type)
{
    // Clears the value before a factory fills it. A string object destroyed before its pointer is
    // set then deletes null, which does nothing.
    m_value.m_uint64 = 0;
}

AttributeData::AttributeData(uint64_t in_value, AttributeType in_type) : m_type(in_type)
{
    // Only these two kinds are stored as a plain uint64_t; another tag here would describe a
    // member that was never written.
    if ((ATTR_UINT_NATIVE != in_type) && (ATTR_POINTER != in_type))
    {
        tavro_abort(__func__, __FILE__, __LINE__, "Invalid attribute type %d", static_cast<int>(in_type));
    }
    m_value.m_uint64 = in_value;
}

AttributeData::~AttributeData()
{
    if (ATTR_WSTRING == m_type)
    {
        delete m_value.m_wstring;
    }
}

// Returns for the eight known kinds and aborts for anything else. A new kind must be added here,
// and also to the switches in operator== and the getters where it applies.
void AttributeData::CheckType() const
{
    switch (m_type)
    {
        case ATTR_POINTER:
        case ATTR_WSTRING:
        case ATTR_INT32:
        case ATTR_UINT32:
        case ATTR_INT16:
        case ATTR_UINT16:
        case ATTR_INT_NATIVE:
        case ATTR_UINT_NATIVE:
            return;
    }
    tavro_abort(__func__, __FILE__, __LINE__, "Invalid attribute type %d", static_cast<int>(m_type));
}

AutoPtr<AttributeData> AttributeData::MakeNewInt16AttributeData(int16_t in_value)
{
    AutoPtr<AttributeData> data(new AttributeData(ATTR_INT16));
    data->m_value.m_int16 = in_value;
    return data;
}

AutoPtr<AttributeData> AttributeData::MakeNewUInt16AttributeData(uint16_t in_value)
{
    AutoPtr<AttributeData> data(new AttributeData(ATTR_UINT16));
    data->m_value.m_uint16 = in_value;
    return data;
}

AutoPtr<AttributeData> AttributeData::MakeNewInt32AttributeData(int32_t in_value)
{
    AutoPtr<AttributeData> data(new AttributeData(ATTR_INT32));
    data->m_value.m_int32 = in_value;
    return data;
}

AutoPtr<AttributeData> AttributeData::MakeNewUInt32AttributeData(uint32_t in_value)
{
    AutoPtr<AttributeData> data(new AttributeData(ATTR_UINT32));
    data->m_value.m_uint32 = in_value;
    return data;
}

AutoPtr<AttributeData> AttributeData::MakeNewIntNativeAttributeData(int64_t in_value)
{
    AutoPtr<AttributeData> data(new AttributeData(ATTR_INT_NATIVE));
    data->m_value.m_int64 = in_value;
    return data;
}

AutoPtr<AttributeData> AttributeData::MakeNewUIntNativeAttributeData(uint64_t in_value)
{
    return AutoPtr<AttributeData>(new AttributeData(in_value, ATTR_UINT_NATIVE));
}

AutoPtr<AttributeData> AttributeData::MakeNewPointerAttributeData(uint64_t in_value)
{
    return AutoPtr<AttributeData>(new AttributeData(in_value, ATTR_POINTER));
}

AutoPtr<AttributeData> AttributeData::MakeNewWStringAttributeData(AutoPtr<tavro_wstring> in_value)
{
    // Checked up front because Clone, operator== and the destructor rely on a string attribute
    // having its string.
    if (in_value.IsNull())
    {
        TAVROTHROW_INVALID_ARG_PARAM(tavro_wstring(L"in_value"));
    }
    AutoPtr<AttributeData> data(new AttributeData(ATTR_WSTRING));
    // Detached only after the new object exists: if that allocation throws, in_value still owns
    // the string and frees it.
    data->m_value.m_wstring = in_value.Detach();
    return data;
}

// Takes ownership of the raw pointer, so the caller must not delete it afterwards.
AutoPtr<AttributeData> AttributeData::MakeNewWStringAttributeData(tavro_wstring* in_value)
{
    return MakeNewWStringAttributeData(AutoPtr<tavro_wstring>(in_value));
}

// Works on a copy; the caller keeps its own string.
AutoPtr<AttributeData> AttributeData::MakeNewWStringAttributeData(const tavro_wstring& in_value)
{
    return MakeNewWStringAttributeData(AutoPtr<tavro_wstring>(new tavro_wstring(in_value)));
}

AutoPtr<AttributeData> AttributeData::Clone() const
{
    CheckType();
    if (ATTR_WSTRING == m_type)
    {
        // The string is duplicated. Copying the pointer would make two destructors delete the same
        // string.
        return MakeNewWStringAttributeData(*m_value.m_wstring);
    }
    AutoPtr<AttributeData> copy(new AttributeData(m_type));
    copy->m_value = m_value;
    return copy;
}

void AttributeData::Assign(const AttributeData& in_other)
{
    if (this == &in_other)
    {
        return;
    }
    // The copy is made before anything here changes, so an exception from Clone leaves this object
    // intact. After the swap, copy holds the old value and releases it on return.
    AutoPtr<AttributeData> copy = in_other.Clone();
    std::swap(m_type, copy->m_type);
    std::swap(m_value, copy->m_value);
}

bool AttributeData::operator==(const AttributeData& in_other) const
{
    CheckType();
    in_other.CheckType();
    // Different kinds are never equal, even with the same number: an ATTR_INT32 of 5 differs from
    // an ATTR_UINT32 of 5.
    if (m_type != in_other.m_type)
    {
        return false;
    }
    switch (m_type)
    {
        case ATTR_WSTRING:
            return *m_value.m_wstring == *in_other.m_value.m_wstring;
        // The tags already match, so signed and unsigned can share one comparison: equal bits mean
        // equal values.
        case ATTR_INT16:
        case ATTR_UINT16:
            return m_value.m_uint16 == in_other.m_value.m_uint16;
        case ATTR_INT32:
        case ATTR_UINT32:
            return m_value.m_uint32 == in_other.m_value.m_uint32;
        // The 64-bit kinds and ATTR_POINTER; the pointer is compared as a number.
        default:
            return m_value.m_uint64 == in_other.m_value.m_uint64;
    }
}

int16_t AttributeData::GetInt16Value() const
{
    CheckType();
    if (ATTR_INT16 != m_type)
    {
        REFUSE_TYPE(L"GetInt16Value");
    }
    return m_value.m_int16;
}

uint16_t AttributeData::GetUInt16Value() const
{
    CheckType();
    if (ATTR_UINT16 != m_type)
    {
        REFUSE_TYPE(L"GetUInt16Value");
    }
    return m_value.m_uint16;
}

// Also accepts both 16-bit kinds, since int32_t can hold all their values. ATTR_UINT32 is refused
// even when the stored number would fit.
int32_t AttributeData::GetInt32Value() const
{
    CheckType();
    switch (m_type)
    {
        case ATTR_INT32:
            return m_value.m_int32;
        case ATTR_INT16:
            return m_value.m_int16;
        case ATTR_UINT16:
            return m_value.m_uint16;
        default:
            REFUSE_TYPE(L"GetInt32Value");
    }
}

// Widens from ATTR_UINT16 only; signed kinds are refused whatever their value.
uint32_t AttributeData::GetUInt32Value() const
{
    CheckType();
    switch (m_type)
    {
        case ATTR_UINT32:
            return m_value.m_uint32;
        case ATTR_UINT16:
            return m_value.m_uint16;
        default:
            REFUSE_TYPE(L"GetUInt32Value");
    }
}

// Widens from ATTR_INT32 only. The 16-bit and unsigned kinds are refused here, although
// GetInt32Value accepts the 16-bit ones.
int64_t AttributeData::GetIntNativeValue() const
{
    CheckType();
    switch (m_type)
    {
        case ATTR_INT_NATIVE:
            return m_value.m_int64;
        case ATTR_INT32:
            return m_value.m_int32;
        default:
            REFUSE_TYPE(L"GetIntNativeValue");
    }
}

// Accepts ATTR_UINT32 besides its own kind, but neither ATTR_UINT16 nor ATTR_POINTER, which has
// its own getter.
uint64_t AttributeData::GetUIntNativeValue() const
{
    CheckType();
    switch (m_type)
    {
        case ATTR_UINT_NATIVE:
            return m_value.m_uint64;
        case ATTR_UINT32:
            return m_value.m_uint32;
        default:
            REFUSE_TYPE(L"GetUIntNativeValue");
    }
}

// The returned string still belongs to this object: the caller must not delete it or use it after
// the object is destroyed or assigned to.
tavro_wstring* AttributeData::GetWStringValue() const
{
    CheckType();
    if (ATTR_WSTRING != m_type)
    {
        REFUSE_TYPE(L"GetWStringValue");
    }
    return m_value.m_wstring;
}

uint64_t AttributeData::GetPointerValue() const
{
    CheckType();
    if (ATTR_POINTER != m_type)
    {
        REFUSE_TYPE(L"GetPointerValue");
    }
    return m_value.m_uint64;
}
} // namespace Support
} // namespace Tavro
