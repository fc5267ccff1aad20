#include "ODBC/Descriptor.h"

#include "ODBC/Attributes.h"
#include "ODBC/Driver.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <sqlext.h>

#include <cstring>

namespace Tavro {
namespace ODBC {

namespace {

Support::AutoPtr<Support::AttributeData> PointerValue(void* in_pointer)
{
    return Support::AttributeData::MakeNewPointerAttributeData(
        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(in_pointer)));
}

template <class T>
T ReadField(const void* in_value)
{
    T value = 0;
    std::memcpy(&value, in_value, sizeof(value));
    return value;
}

[[noreturn]] void RaiseInvalidField()
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                       Support::tavro_wstring(L"InvalidDescFieldIdent")));
}

} // namespace

Descriptor::Descriptor(void* in_handle, HandleKind in_handleKind,
                       Support::SharedPtr<Support::IMessageSource> in_messageSource, Support::ILogger* in_log,
                       Support::CriticalSection& in_lock, Connection* in_connection)
    : m_handle(in_handle),
      m_handleKind(in_handleKind),
      m_messageSource(in_messageSource),
      m_diagManager(*m_messageSource, Support::tavro_wstring(), Support::tavro_wstring()),
      m_log(in_log),
      m_lock(in_lock),
      m_connection(in_connection),
      m_count(0),
      m_arraySize(1),
      m_bindType(SQL_BIND_BY_COLUMN),
      m_bindOffsetPtr(nullptr),
      m_arrayStatusPtr(nullptr),
      m_rowsProcessedPtr(nullptr)
{
}

Descriptor::~Descriptor()
{
    Driver* driver = Driver::GetDriver();
    if (APPLICATION_HANDLE == m_handleKind)
    {
        driver->UnregisterAppDescriptor(m_handle);
    }
    else
    {
        driver->UnregisterImplDescriptor(m_handle);
    }
}

void Descriptor::GetHeaderField(int16_t in_field, void* out_value, int32_t* out_length)
{
    Support::AutoPtr<Support::AttributeData> value;
    switch (in_field)
    {
    case SQL_DESC_COUNT:
        value = Support::AttributeData::MakeNewInt16AttributeData(m_count);
        break;
    case SQL_DESC_ARRAY_SIZE:
        value = Support::AttributeData::MakeNewUIntNativeAttributeData(m_arraySize);
        break;
    case SQL_DESC_BIND_TYPE:
        value = Support::AttributeData::MakeNewInt32AttributeData(m_bindType);
        break;
    case SQL_DESC_BIND_OFFSET_PTR:
        value = PointerValue(m_bindOffsetPtr);
        break;
    case SQL_DESC_ARRAY_STATUS_PTR:
        value = PointerValue(m_arrayStatusPtr);
        break;
    case SQL_DESC_ROWS_PROCESSED_PTR:
        value = PointerValue(m_rowsProcessedPtr);
        break;
    default:
        RaiseInvalidField();
    }
    Attributes::ExtractAttrData(&m_diagManager, *value, 0, out_value, out_length);
}

void Descriptor::SetHeaderField(int16_t in_field, void* in_value)
{
    switch (in_field)
    {
    case SQL_DESC_COUNT:
        m_count = ReadField<int16_t>(in_value);
        return;
    case SQL_DESC_ARRAY_SIZE:
        m_arraySize = ReadField<uint64_t>(in_value);
        return;
    case SQL_DESC_BIND_TYPE:
        m_bindType = ReadField<int32_t>(in_value);
        return;
    case SQL_DESC_BIND_OFFSET_PTR:
        m_bindOffsetPtr = in_value;
        return;
    case SQL_DESC_ARRAY_STATUS_PTR:
        m_arrayStatusPtr = in_value;
        return;
    case SQL_DESC_ROWS_PROCESSED_PTR:
        m_rowsProcessedPtr = in_value;
        return;
    default:
        RaiseInvalidField();
    }
}

void Descriptor::RegisterListener(IDescriptorListener* /* in_listener */)
{
    TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"CannotAssocNonExpDescWithDeleteListener")));
}

void Descriptor::UnregisterListener(IDescriptorListener* /* in_listener */)
{
    TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"CannotAssocNonExpDescWithDeleteListener")));
}

} // namespace ODBC
} // namespace Tavro
