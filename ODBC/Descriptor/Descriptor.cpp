#include "ODBC/Descriptor.h"

#include "DSI/IConnection.h"
#include "DescriptorFieldIO.h"
#include "ODBC/Connection.h"
#include "ODBC/DescriptorHelper.h"
#include "ODBC/Driver.h"
#include "ODBC/FunctionEntrance.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/CriticalSection.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/VoidPtrConverter.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <new>

namespace Tavro {
namespace ODBC {

using Support::ErrorException;
using Support::tavro_wstring;
using Support::VoidPtrConverter;

namespace {

const char* const LOG_NAMESPACE = "Tavro::ODBC";
const char* const LOG_CLASS = "Descriptor";

[[noreturn]] void RaiseInternal(const wchar_t* in_key)
{
    TAVROTHROW(ODBCInternalException(tavro_wstring(in_key)));
}

void CheckRecordNumber(int16_t in_record)
{
    if (in_record < 0)
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidDescIndex")));
    }
}

/// Both locks of a copy, taken in one order whatever the direction of the
/// copy, so that copies A to B and B to A on two threads cannot deadlock.
class OrderedPairLock
{
public:
    OrderedPairLock(HandleLock& io_first, HandleLock& io_second)
        : m_low((&io_first < &io_second) ? io_first : io_second),
          m_high((&io_first < &io_second) ? io_second : io_first)
    {
        m_low.Enter();
        m_high.Enter();
    }

    ~OrderedPairLock()
    {
        m_high.Leave();
        m_low.Leave();
    }

    OrderedPairLock(const OrderedPairLock&) = delete;
    OrderedPairLock& operator=(const OrderedPairLock&) = delete;

private:
    HandleLock& m_low;
    HandleLock& m_high;
};

// The seven type fields a copy carries, in the order in which each later
// write overrides one default the concise type set, with their length codes.
struct CopiedField
{
    int16_t m_field;
    int32_t m_lengthCode;
};

constexpr CopiedField COMMON_RECORD_FIELDS[] = {
    {SQL_DESC_CONCISE_TYPE, SQL_IS_SMALLINT},
    {SQL_DESC_DATETIME_INTERVAL_CODE, SQL_IS_SMALLINT},
    {SQL_DESC_DATETIME_INTERVAL_PRECISION, SQL_IS_INTEGER},
    {SQL_DESC_PRECISION, SQL_IS_SMALLINT},
    {SQL_DESC_SCALE, SQL_IS_SMALLINT},
    {SQL_DESC_LENGTH, SQL_IS_UINTEGER},
    {SQL_DESC_OCTET_LENGTH, SQL_IS_UINTEGER},
};

} // namespace

Descriptor::Descriptor(void* in_handle, HandleKind in_handleKind,
                       Support::SharedPtr<Support::IMessageSource> in_messageSource, Support::ILogger* in_log,
                       HandleLock& io_lock, Connection* in_connection)
    : m_handle(in_handle),
      m_handleKind(in_handleKind),
      m_messageSource(in_messageSource),
      m_diagManager(*m_messageSource, tavro_wstring(), tavro_wstring()),
      m_log(in_log),
      m_lock(io_lock),
      m_connection(in_connection)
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

template <class Operation>
int16_t Descriptor::RunEntryPoint(const char* in_function, bool in_isRead, Operation in_operation)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, in_function);
    m_diagManager.Clear();
    try
    {
        try
        {
            in_operation();
        }
        catch (const InvalidTypeException& e)
        {
            if (in_isRead)
            {
                throw;
            }
            // A type the record refuses is an inconsistent descriptor to the
            // application, whatever part of the write found it.
            TAVROTHROW(ErrorException(Support::DIAG_INCONSISTENT_DSCPTR_INFO, e.GetLocalizableDiagnostic()));
        }
        return m_diagManager.HasWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (NoDataException& e)
    {
        if (in_isRead)
        {
            return SQL_NO_DATA;
        }
        m_diagManager.PostError(e);
    }
    catch (ErrorException& e)
    {
        m_diagManager.PostError(e);
    }
    catch (std::bad_alloc&)
    {
        ErrorException error(Support::DIAG_MEM_ALLOC_ERR, Support::ODBC_ERROR, tavro_wstring(L"MemAllocErr"));
        m_diagManager.PostError(error);
    }
    catch (...)
    {
        ErrorException error(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, tavro_wstring(L"GenErr1"),
                             std::vector<tavro_wstring>{ErrorException::GetCurrentExceptionMessage()});
        m_diagManager.PostError(error);
    }
    try
    {
        TAVRO_TRACE(1, "%s failed", in_function);
        if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_ERROR))
        {
            m_log->LogError(LOG_NAMESPACE, LOG_CLASS, in_function, "%s failed", in_function);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, in_function)
    return SQL_ERROR;
}

void Descriptor::TraceFieldIdentifier(int16_t in_field)
{
    const char* name = DescriptorHelper::GetFieldName(in_field);
    if (nullptr == name)
    {
        name = "Unknown FieldIdentifier";
    }
    TAVRO_TRACE(3, "FieldIdentifier: %s (%d)", name, static_cast<int>(in_field));
    if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_INFO))
    {
        m_log->LogInfo(LOG_NAMESPACE, LOG_CLASS, "FieldIdentifier", "FieldIdentifier: %s (%d)", name,
                       static_cast<int>(in_field));
    }
}

int16_t Descriptor::SQLGetDescFieldW(int16_t in_record, int16_t in_field, void* out_value, int32_t in_bufferLength,
                                     int32_t* out_stringLength)
{
    TraceFieldIdentifier(in_field);
    return RunEntryPoint("SQLGetDescFieldW", true, [&]() {
        HandleLockHolder lock(m_lock);
        CheckRecordNumber(in_record);
        const uint16_t record = static_cast<uint16_t>(in_record);
        if (SQL_DESC_BIND_TYPE == in_field)
        {
            // Applications read the bind type as an SQLINTEGER.
            uint64_t wide = 0;
            GetField(&m_diagManager, record, in_field, &wide, in_bufferLength, out_stringLength, false);
            DescriptorFieldIO::Write(static_cast<uint32_t>(wide), out_value, out_stringLength);
            return;
        }
        GetField(&m_diagManager, record, in_field, out_value, in_bufferLength, out_stringLength, false);
    });
}

int16_t Descriptor::SQLSetDescFieldW(int16_t in_record, int16_t in_field, void* in_value, int32_t in_bufferLength)
{
    TraceFieldIdentifier(in_field);
    return RunEntryPoint("SQLSetDescFieldW", false, [&]() {
        HandleLockHolder lock(m_lock);
        CheckRecordNumber(in_record);
        const uint16_t record = static_cast<uint16_t>(in_record);
        if (SQL_DESC_BIND_TYPE == in_field)
        {
            const uint32_t bindType = VoidPtrConverter::GetUInt32FromVoidPtr(in_value);
            SetDescField(record, in_field, reinterpret_cast<void*>(static_cast<uintptr_t>(bindType)),
                         static_cast<int32_t>(sizeof(uint64_t)));
            return;
        }
        SetDescField(record, in_field, in_value, in_bufferLength);
    });
}

int16_t Descriptor::SQLGetDescRecW(int16_t in_record, void* out_name, int16_t in_bufferLength,
                                   int16_t* out_stringLength, int16_t* out_type, int16_t* out_subType,
                                   int64_t* out_length, int16_t* out_precision, int16_t* out_scale,
                                   int16_t* out_nullable)
{
    return RunEntryPoint("SQLGetDescRecW", true, [&]() {
        HandleLockHolder lock(m_lock);
        CheckRecordNumber(in_record);
        GetRecord(&m_diagManager, static_cast<uint16_t>(in_record), out_name, in_bufferLength, out_stringLength,
                  out_type, out_subType, out_length, out_precision, out_scale, out_nullable);
    });
}

int16_t Descriptor::SQLSetDescRec(int16_t in_record, int16_t in_type, int16_t in_subType, int64_t in_length,
                                  int16_t in_precision, int16_t in_scale, void* in_data, int64_t* in_stringLength,
                                  int64_t* in_indicator)
{
    return RunEntryPoint("SQLSetDescRec", false, [&]() {
        HandleLockHolder lock(m_lock);
        CheckRecordNumber(in_record);
        SetRecord(static_cast<uint16_t>(in_record), in_type, in_subType, in_length, in_precision, in_scale, in_data,
                  in_stringLength, in_indicator);
    });
}

int16_t Descriptor::SQLCopyDesc(Descriptor* in_source)
{
    return RunEntryPoint("SQLCopyDesc", false, [&]() {
        OrderedPairLock locks(m_lock, in_source->m_lock);
        if (in_source != this)
        {
            CopyDesc(in_source);
        }
    });
}

void Descriptor::RegisterListener(IDescriptorListener* /* in_listener */)
{
    RaiseInternal(L"CannotAssocNonExpDescWithDeleteListener");
}

void Descriptor::UnregisterListener(IDescriptorListener* /* in_listener */)
{
    RaiseInternal(L"CannotAssocNonExpDescWithDeleteListener");
}

void Descriptor::DropRecord(uint16_t /* in_record */)
{
    RaiseInternal(L"CannotDropRecOfImplRowDesc");
}

void Descriptor::SetDescField(uint16_t in_record, int16_t in_field, void* in_value, int32_t in_length)
{
    RejectReadOnlyField(in_field);
    const DescFieldType type =
        DescriptorHelper::GetFieldType(in_field, *m_connection->GetDSIConnection()->GetSqlDataTypeUtilities());
    switch (type)
    {
    case DESC_FIELD_TYPE_POINTER:
    case DESC_FIELD_TYPE_STRING:
        SetField(in_record, in_field, in_value, in_length);
        return;
    case DESC_FIELD_TYPE_INT16:
    {
        int16_t value = VoidPtrConverter::GetInt16FromVoidPtr(in_value);
        SetField(in_record, in_field, &value, in_length);
        return;
    }
    case DESC_FIELD_TYPE_UINT16:
    {
        uint16_t value = VoidPtrConverter::GetUInt16FromVoidPtr(in_value);
        SetField(in_record, in_field, &value, in_length);
        return;
    }
    case DESC_FIELD_TYPE_INT32:
    {
        int32_t value = VoidPtrConverter::GetInt32FromVoidPtr(in_value);
        SetField(in_record, in_field, &value, in_length);
        return;
    }
    case DESC_FIELD_TYPE_UINT32:
    {
        uint32_t value = VoidPtrConverter::GetUInt32FromVoidPtr(in_value);
        SetField(in_record, in_field, &value, in_length);
        return;
    }
    case DESC_FIELD_TYPE_INT_NATIVE:
    case DESC_FIELD_TYPE_UINT_NATIVE:
    {
        uint64_t value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(in_value));
        SetField(in_record, in_field, &value, in_length);
        return;
    }
    default:
        RaiseInternal(L"InvalidDescFieldType");
    }
}

void Descriptor::GetHeaderField(int16_t in_field, void* out_value, int32_t* out_length) const
{
    if (!IsSupportedHeaderField(in_field))
    {
        TAVROTHROW(ODBCInternalException(OdbcErrDescFieldNotSupported));
    }
    GetField(nullptr, 0, in_field, out_value, 0, out_length, false);
}

void Descriptor::SetHeaderField(int16_t in_field, void* in_value)
{
    if (!IsSupportedHeaderField(in_field))
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidDescFieldIdent")));
    }
    SetField(0, in_field, in_value, 0);
}

void Descriptor::GetNonStringField(uint16_t in_record, int16_t in_field, void* out_value) const
{
    HandleLockHolder lock(m_lock);
    if (nullptr == out_value)
    {
        TAVROTHROW(ODBCInternalException(OdbcErrInvalidOutputBuff));
    }
    if (DescriptorHelper::IsStringField(in_field))
    {
        RaiseInternal(L"CannotGetStrDescFieldInNonStrMethod");
    }
    GetField(nullptr, in_record, in_field, out_value, 0, nullptr, false);
}

void Descriptor::CopyCommonRecordFields(const Descriptor* in_source, uint16_t in_sourceRecord, uint16_t in_targetRecord)
{
    for (const CopiedField& copied : COMMON_RECORD_FIELDS)
    {
        // Wide enough for every field's width; each side reads and writes
        // the field in its own width.
        uint64_t value = 0;
        in_source->GetNonStringField(in_sourceRecord, copied.m_field, &value);
        SetField(in_targetRecord, copied.m_field, &value, copied.m_lengthCode);
    }
}

void Descriptor::CopyCommonHeaderFields(const Descriptor* in_source)
{
    int16_t count = 0;
    in_source->GetHeaderField(SQL_DESC_COUNT, &count, nullptr);
    m_header.SetCount(count);
    void* arrayStatus = nullptr;
    in_source->GetHeaderField(SQL_DESC_ARRAY_STATUS_PTR, &arrayStatus, nullptr);
    m_header.SetArrayStatusPtr(arrayStatus);
}

} // namespace ODBC
} // namespace Tavro
