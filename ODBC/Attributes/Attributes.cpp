/*
 * Converts attribute values between the application's untyped pointers and typed AttributeData,
 * and tells registered listeners when a value changes. MakeNewAttrData builds an owned value from
 * a pointer argument and a kind, and ExtractAttrData writes such a value back to a buffer. The
 * connection, environment and statement stores derive from this class: they convert, store, and
 * then call NotifyAttributeChanged. The listener list is guarded by m_criticalSection, which stays
 * held while the listeners run.
 */
#include "ODBC/Attributes.h"

#include "ODBC/ODBCInternalException.h"
#include "ODBC/TavroWStringHelper.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ICU/IODBCStringConverter.h"
#include "Support/Platform.h"
#include "Support/Tavro.h"
#include "Support/VoidPtrConverter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Tavro {
namespace ODBC {

using Support::AttributeData;
using Support::AutoPtr;
using Support::CriticalSectionLock;
using Support::tavro_wstring;
using Support::VoidPtrConverter;

const tavro_wstring OdbcErrInvalidAttrIdent(L"InvalidAttrIdent");

namespace {

// Copies with memcpy, so out_buffer needs no particular alignment. Either output may be null and
// is then skipped. The reported length is the size of T, so an int16_t gives 2 and a uint64_t
// gives 8.
template <class T>
void WriteValue(void* out_buffer, int32_t* out_stringLength, T in_value)
{
    if (nullptr != out_buffer)
    {
        std::memcpy(out_buffer, &in_value, sizeof(in_value));
    }
    if (nullptr != out_stringLength)
    {
        *out_stringLength = static_cast<int32_t>(sizeof(in_value));
    }
}

// The platform object must exist before a text attribute is set, because its converter decodes the
// text. The string sits in an AutoPtr during conversion and is then moved into the new
// AttributeData.
AutoPtr<AttributeData> MakeNewWStringValue(void* in_value, int32_t in_length)
{
    TAVRO_ASSERT(Support::Platform::s_platform);
    AutoPtr<tavro_wstring> text(new tavro_wstring());
    Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(
        static_cast<const uint8_t*>(in_value), in_length, true, *text);
    return AttributeData::MakeNewWStringAttributeData(std::move(text));
}

} // namespace

// The stores pass the address of their owner's diagnostics manager, so a store must not outlive
// that owner.
Attributes::Attributes(Support::IWarningListener* in_warningListener) : m_warningListener(in_warningListener) {}

Attributes::~Attributes() = default;

void Attributes::RegisterListener(IAttributeChangedListener* in_listener)
{
    CriticalSectionLock lock(m_criticalSection);
    // Adding a listener twice has no effect, so one change gives it one call and a single
    // unregister removes it.
    if (m_listeners.end() == std::find(m_listeners.begin(), m_listeners.end(), in_listener))
    {
        m_listeners.push_back(in_listener);
    }
}

// An unknown listener is ignored. Notification holds the same lock, so a call from another thread
// waits for a running notification to end, and the listener can then be destroyed.
void Attributes::UnregisterListener(IAttributeChangedListener* in_listener)
{
    CriticalSectionLock lock(m_criticalSection);
    const auto found = std::find(m_listeners.begin(), m_listeners.end(), in_listener);
    if (m_listeners.end() != found)
    {
        m_listeners.erase(found);
    }
}

void Attributes::NotifyAttributeChanged(int32_t in_attribute, void* in_value, int32_t in_length)
{
    CriticalSectionLock lock(m_criticalSection);
    // By index: a listener told on this thread may register or unregister
    // (the lock is recursive), which would invalidate an iterator.
    for (size_t i = 0; i < m_listeners.size(); ++i)
    {
        m_listeners[i]->AttributeChanged(in_attribute, in_value, in_length);
    }
}

void Attributes::ExtractAttrData(Support::IWarningListener* in_listener,
                                 const AttributeData& in_data,
                                 int32_t in_bufferLength,
                                 void* out_buffer,
                                 int32_t* out_stringLength)
{
    switch (in_data.GetType())
    {
    case Support::ATTR_POINTER:
        WriteValue<uint64_t>(out_buffer, out_stringLength, in_data.GetPointerValue());
        return;
    // Text has no fixed size, so this is the one case that uses in_bufferLength and in_listener.
    // The other kinds write their full width, and the buffer must have room for it.
    case Support::ATTR_WSTRING:
        TavroWStringHelper::ExtractWStringForODBCReturnValue(*in_data.GetWStringValue(), false, out_buffer,
                                                             in_bufferLength, out_stringLength, in_listener, nullptr);
        return;
    case Support::ATTR_INT32:
        WriteValue<int32_t>(out_buffer, out_stringLength, in_data.GetInt32Value());
        return;
    case Support::ATTR_UINT32:
        WriteValue<uint32_t>(out_buffer, out_stringLength, in_data.GetUInt32Value());
        return;
    case Support::ATTR_INT16:
        WriteValue<int16_t>(out_buffer, out_stringLength, in_data.GetInt16Value());
        return;
    case Support::ATTR_UINT16:
        WriteValue<uint16_t>(out_buffer, out_stringLength, in_data.GetUInt16Value());
        return;
    // Native integers are written as 8 bytes even where pointers are 4 bytes wide.
    case Support::ATTR_INT_NATIVE:
        WriteValue<int64_t>(out_buffer, out_stringLength, in_data.GetIntNativeValue());
        return;
    case Support::ATTR_UINT_NATIVE:
        WriteValue<uint64_t>(out_buffer, out_stringLength, in_data.GetUIntNativeValue());
        return;
    default:
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"AttrDataTypeNotRecog")));
    }
}

// For the integer and pointer kinds in_value is the value itself, not an address: a pointer value
// of 30 with ATTR_UINT_NATIVE is stored as 30. Only text is read through the pointer, and only
// text uses in_length.
AutoPtr<AttributeData> Attributes::MakeNewAttrData(void* in_value, Support::AttributeType in_type, int32_t in_length)
{
    // The step through uintptr_t keeps every bit and fills the upper half with zeros where
    // pointers are narrower than 64 bits.
    const uint64_t wholeValue = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(in_value));
    switch (in_type)
    {
    case Support::ATTR_POINTER:
        return AttributeData::MakeNewPointerAttributeData(wholeValue);
    case Support::ATTR_WSTRING:
        return MakeNewWStringValue(in_value, in_length);
    case Support::ATTR_INT32:
        return AttributeData::MakeNewInt32AttributeData(VoidPtrConverter::GetInt32FromVoidPtr(in_value));
    case Support::ATTR_UINT32:
        return AttributeData::MakeNewUInt32AttributeData(VoidPtrConverter::GetUInt32FromVoidPtr(in_value));
    case Support::ATTR_INT16:
        return AttributeData::MakeNewInt16AttributeData(VoidPtrConverter::GetInt16FromVoidPtr(in_value));
    case Support::ATTR_UINT16:
        return AttributeData::MakeNewUInt16AttributeData(VoidPtrConverter::GetUInt16FromVoidPtr(in_value));
    case Support::ATTR_INT_NATIVE:
        // With 64-bit pointers, a value with all bits set becomes -1 here and 18446744073709551615
        // in the unsigned case below.
        return AttributeData::MakeNewIntNativeAttributeData(static_cast<int64_t>(wholeValue));
    case Support::ATTR_UINT_NATIVE:
        return AttributeData::MakeNewUIntNativeAttributeData(wholeValue);
    default:
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                           tavro_wstring(L"AttrTypeNotSupported")));
    }
}

} // namespace ODBC
} // namespace Tavro
