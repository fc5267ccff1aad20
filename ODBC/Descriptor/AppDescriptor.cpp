#include "ODBC/AppDescriptor.h"

#include "DSI/IConnection.h"
#include "DescriptorFieldIO.h"
#include "ODBC/Connection.h"
#include "ODBC/DescriptorHelper.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Tools/tools.h"

#include <sqlext.h>

#include <cstring>

namespace Tavro {
namespace ODBC {

using Support::ErrorException;
using Support::tavro_wstring;

namespace {

[[noreturn]] void RaiseInvalidField()
{
    TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                              tavro_wstring(L"InvalidDescFieldIdent")));
}

bool IsRecordField(int16_t in_field)
{
    return AppDescriptorRecord::IsSupportedField(in_field) || AppDescriptorRecord::IsSupportedSDKField(in_field);
}

AppDescriptor::Identity NewIdentity()
{
    double parts[2] = {0.0, 0.0};
    uuid_gen(parts);
    AppDescriptor::Identity identity;
    static_assert(sizeof(parts) == sizeof(identity), "an identity is two doubles of the tools layer");
    std::memcpy(identity.data(), parts, sizeof(parts));
    return identity;
}

// The pointer fields a copy carries after the type fields, data last so that
// its consistency check sees the complete record.
constexpr int16_t COPIED_POINTER_FIELDS[] = {SQL_DESC_INDICATOR_PTR, SQL_DESC_OCTET_LENGTH_PTR, SQL_DESC_DATA_PTR};

// The header fields only application descriptors have, in copy order.
constexpr int16_t COPIED_ARRAY_FIELDS[] = {SQL_DESC_ARRAY_SIZE, SQL_DESC_BIND_OFFSET_PTR, SQL_DESC_BIND_TYPE};

bool IsMissingField(const ErrorException& in_error)
{
    return Support::DIAG_INVALID_DSCPTR_FIELD_IDENT == in_error.GetStateKey();
}

} // namespace

AppDescriptor::AppDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                             Support::ILogger* in_log, HandleLock& io_lock, Connection* in_connection,
                             bool in_hasBookmark)
    : Descriptor(in_handle, APPLICATION_HANDLE, in_messageSource, in_log, io_lock, in_connection),
      m_defaultRecord(in_connection->GetDSIConnection(), nullptr, 0),
      m_hasBookmark(in_hasBookmark),
      m_currentBindOffset(0),
      m_identity(NewIdentity()),
      m_changeCounters(1, 1),
      m_bindingVersion(0)
{
    m_records.DeleteResize(1, nullptr);
}

AppDescriptor::~AppDescriptor() = default;

bool AppDescriptor::IsSupportedHeaderField(int16_t in_field) const
{
    switch (in_field)
    {
    case SQL_DESC_ARRAY_SIZE:
    case SQL_DESC_ARRAY_STATUS_PTR:
    case SQL_DESC_BIND_OFFSET_PTR:
    case SQL_DESC_BIND_TYPE:
    case SQL_DESC_COUNT:
    case SQL_DESC_ALLOC_TYPE:
        return true;
    default:
        return false;
    }
}

void AppDescriptor::RejectReadOnlyField(int16_t in_field) const
{
    if ((SQL_DESC_NUM_PREC_RADIX == in_field) || (SQL_DESC_ALLOC_TYPE == in_field))
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                  tavro_wstring(L"ReadOnlyDescField")));
    }
}

void AppDescriptor::CheckBookmarkRecord(uint16_t in_record) const
{
    if ((0 == in_record) && !m_hasBookmark)
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                  tavro_wstring(L"BookmarkColumnNotSupported")));
    }
}

AppDescriptorRecord* AppDescriptor::GetBoundRecord(uint16_t in_record) const
{
    return (in_record < m_records.size()) ? m_records[in_record] : nullptr;
}

bool AppDescriptor::DynamicHasRecord(uint16_t in_record) const
{
    return nullptr != GetBoundRecord(in_record);
}

const AppDescriptorRecord* AppDescriptor::GetRecordOrDefault(uint16_t in_record) const
{
    if (in_record >= m_records.size())
    {
        TAVROTHROW(NoDataException(tavro_wstring(L"InvalidDescIndex")));
    }
    const AppDescriptorRecord* record = m_records[in_record];
    return (nullptr != record) ? record : &m_defaultRecord;
}

AppDescriptorRecord* AppDescriptor::FindOrCreateRecord(uint16_t in_record)
{
    NoteBindingChange();
    if (in_record >= m_records.size())
    {
        m_records.DeleteResize(static_cast<size_t>(in_record) + 1, nullptr);
        GetHeader().SetCount(static_cast<int16_t>(in_record));
    }
    if (m_changeCounters.size() <= in_record)
    {
        m_changeCounters.resize(static_cast<size_t>(in_record) + 1, 0);
    }
    AppDescriptorRecord* record = m_records[in_record];
    if (nullptr == record)
    {
        Support::AutoPtr<AppDescriptorRecord> created(
            new AppDescriptorRecord(GetParentConnection()->GetDSIConnection(), this, in_record));
        record = created.Get();
        m_records.Reset(in_record, created.Detach());
        ++m_changeCounters[in_record];
    }
    return record;
}

void AppDescriptor::ResizeRecords(uint16_t in_count)
{
    NoteBindingChange();
    m_records.DeleteResize(static_cast<size_t>(in_count) + 1, nullptr);
}

void AppDescriptor::GetField(Support::IWarningListener* in_listener, uint16_t in_record, int16_t in_field,
                             void* out_value, int32_t in_bufferLength, int32_t* out_length,
                             bool in_lengthsInChars) const
{
    HandleLockHolder lock(GetCriticalSection());
    if (IsSupportedHeaderField(in_field))
    {
        GetHeader().GetField(in_field, out_value, out_length);
        return;
    }
    if (IsRecordField(in_field))
    {
        CheckBookmarkRecord(in_record);
        GetRecordOrDefault(in_record)->GetField(in_listener, in_field, out_value, in_bufferLength, out_length,
                                                in_lengthsInChars);
        return;
    }
    const AppDescriptorRecord* record = GetBoundRecord(in_record);
    const Support::SqlCDataTypeUtilities& utilities =
        *GetParentConnection()->GetDSIConnection()->GetSqlCDataTypeUtilities();
    if ((nullptr != record) && utilities.IsSupportedCustomType(record->GetConciseType()) &&
        utilities.IsSupportedCustomMetadataField(record->GetConciseType(), in_field))
    {
        record->GetCustomField(in_listener, in_field, out_value, in_bufferLength, out_length);
        return;
    }
    RaiseInvalidField();
}

void AppDescriptor::SetField(uint16_t in_record, int16_t in_field, void* in_value, int32_t in_length)
{
    HandleLockHolder lock(GetCriticalSection());
    if (IsSupportedHeaderField(in_field))
    {
        GetHeader().SetField(in_field, in_value);
        if (SQL_DESC_COUNT == in_field)
        {
            ResizeRecords(static_cast<uint16_t>(GetHeader().GetCount()));
        }
        return;
    }
    if (!IsRecordField(in_field))
    {
        RaiseInvalidField();
    }
    if ((0 == in_record) && !m_hasBookmark)
    {
        // Parameters have no bookmark: a write there changes nothing.
        return;
    }
    FindOrCreateRecord(in_record)->SetField(GetWarningListener(), in_field, in_value, in_length);
}

void AppDescriptor::SetDescField(uint16_t in_record, int16_t in_field, void* in_value, int32_t in_length)
{
    RejectReadOnlyField(in_field);
    if (IsSupportedHeaderField(in_field) || IsRecordField(in_field))
    {
        Descriptor::SetDescField(in_record, in_field, in_value, in_length);
        return;
    }
    HandleLockHolder lock(GetCriticalSection());
    AppDescriptorRecord* record = GetBoundRecord(in_record);
    const Support::SqlCDataTypeUtilities& utilities =
        *GetParentConnection()->GetDSIConnection()->GetSqlCDataTypeUtilities();
    if ((nullptr != record) && utilities.IsSupportedCustomType(record->GetConciseType()) &&
        utilities.IsSupportedCustomMetadataField(record->GetConciseType(), in_field))
    {
        record->SetCustomField(GetWarningListener(), in_field, in_value, in_length);
        return;
    }
    RaiseInvalidField();
}

void AppDescriptor::DropRecord(uint16_t in_record)
{
    HandleLockHolder lock(GetCriticalSection());
    NoteBindingChange();
    DropRecordOf(m_records, in_record);
}

void AppDescriptor::SqlBindCol(uint16_t in_column, int16_t in_cType, int64_t in_bufferLength, void* in_data,
                               int64_t* in_octetLengthPtr, int64_t* in_indicatorPtr)
{
    HandleLockHolder lock(GetCriticalSection());
    // A negative length would become an octet length beyond any buffer, and
    // fetches would write past the application's buffer.
    if ((in_bufferLength < 0) &&
        GetParentConnection()->GetDSIConnection()->GetSqlCDataTypeUtilities()->IsCharacterOrBinaryType(in_cType))
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidStrOrBuffLen")));
    }
    AppDescriptorRecord* record = FindOrCreateRecord(in_column);
    Support::IWarningListener* listener = GetWarningListener();
    int16_t cType = in_cType;
    record->SetField(listener, SQL_DESC_CONCISE_TYPE, &cType, SQL_IS_SMALLINT);
    int64_t bufferLength = in_bufferLength;
    record->SetField(listener, SQL_DESC_OCTET_LENGTH, &bufferLength, SQL_IS_INTEGER);
    record->SetField(listener, SQL_DESC_DATA_PTR, in_data, SQL_IS_POINTER);
    record->SetField(listener, SQL_DESC_OCTET_LENGTH_PTR, in_octetLengthPtr, SQL_IS_POINTER);
    record->SetField(listener, SQL_DESC_INDICATOR_PTR, in_indicatorPtr, SQL_IS_POINTER);
}

void AppDescriptor::GetRecord(Support::IWarningListener* in_listener, uint16_t in_record, void* /* out_name */,
                              int16_t /* in_bufferLength */, int16_t* /* out_nameLength */, int16_t* out_type,
                              int16_t* out_subType, int64_t* out_length, int16_t* out_precision, int16_t* out_scale,
                              int16_t* /* out_nullable */) const
{
    HandleLockHolder lock(GetCriticalSection());
    CheckBookmarkRecord(in_record);
    const AppDescriptorRecord* record = GetRecordOrDefault(in_record);
    // Application buffers have no name and no nullability.
    record->GetField(in_listener, SQL_DESC_TYPE, out_type, 0, nullptr, false);
    record->GetField(in_listener, SQL_DESC_DATETIME_INTERVAL_CODE, out_subType, 0, nullptr, false);
    record->GetField(in_listener, SQL_DESC_OCTET_LENGTH, out_length, 0, nullptr, false);
    record->GetField(in_listener, SQL_DESC_PRECISION, out_precision, 0, nullptr, false);
    record->GetField(in_listener, SQL_DESC_SCALE, out_scale, 0, nullptr, false);
}

void AppDescriptor::SetRecord(uint16_t in_record, int16_t in_type, int16_t in_subType, int64_t in_length,
                              int16_t in_precision, int16_t in_scale, void* in_data, int64_t* in_octetLengthPtr,
                              int64_t* in_indicatorPtr)
{
    HandleLockHolder lock(GetCriticalSection());
    CheckBookmarkRecord(in_record);
    AppDescriptorRecord* record = FindOrCreateRecord(in_record);
    Support::IWarningListener* listener = GetWarningListener();
    if (SQL_DATETIME == in_type)
    {
        int16_t concise = DescriptorHelper::GetConciseTypeForDatetimeSubcode(in_subType);
        record->SetField(listener, SQL_DESC_CONCISE_TYPE, &concise, SQL_IS_SMALLINT);
    }
    else if (SQL_INTERVAL == in_type)
    {
        int16_t concise = DescriptorHelper::GetConciseTypeForIntervalSubcode(in_subType);
        record->SetField(listener, SQL_DESC_CONCISE_TYPE, &concise, SQL_IS_SMALLINT);
    }
    else
    {
        int16_t type = in_type;
        record->SetField(listener, SQL_DESC_TYPE, &type, SQL_IS_SMALLINT);
    }
    int64_t length = in_length;
    record->SetField(listener, SQL_DESC_OCTET_LENGTH, &length, SQL_IS_INTEGER);
    int16_t precision = in_precision;
    record->SetField(listener, SQL_DESC_PRECISION, &precision, SQL_IS_SMALLINT);
    int16_t scale = in_scale;
    record->SetField(listener, SQL_DESC_SCALE, &scale, SQL_IS_SMALLINT);
    record->SetField(listener, SQL_DESC_OCTET_LENGTH_PTR, in_octetLengthPtr, SQL_IS_POINTER);
    record->SetField(listener, SQL_DESC_INDICATOR_PTR, in_indicatorPtr, SQL_IS_POINTER);
    SetField(in_record, SQL_DESC_DATA_PTR, in_data, SQL_IS_POINTER);
}

void AppDescriptor::CopyPointerFields(const Descriptor* in_source, uint16_t in_record)
{
    for (int16_t field : COPIED_POINTER_FIELDS)
    {
        void* pointer = nullptr;
        try
        {
            in_source->GetNonStringField(in_record, field, &pointer);
        }
        catch (const ErrorException& e)
        {
            if (IsMissingField(e))
            {
                return;
            }
            TAVRO_TRACE(1, "Rethrowing current exception");
            throw;
        }
        SetField(in_record, field, pointer, SQL_IS_POINTER);
    }
}

void AppDescriptor::CopyDesc(const Descriptor* in_source)
{
    HandleLockHolder lock(GetCriticalSection());
    NoteBindingChange();
    CopyCommonHeaderFields(in_source);
    try
    {
        for (int16_t field : COPIED_ARRAY_FIELDS)
        {
            uint64_t value = 0;
            in_source->GetNonStringField(0, field, &value);
            const bool isPointer = (SQL_DESC_BIND_OFFSET_PTR == field);
            GetHeader().SetField(field, isPointer ? reinterpret_cast<void*>(static_cast<uintptr_t>(value)) : &value);
        }
    }
    catch (const ErrorException& e)
    {
        // A source kind without these fields (an implementation descriptor)
        // leaves the target's.
        if (!IsMissingField(e))
        {
            TAVRO_TRACE(1, "Rethrowing current exception");
            throw;
        }
    }
    const int16_t count = GetHeader().GetCount();
    int16_t zero = 0;
    SetField(0, SQL_DESC_COUNT, &zero, SQL_IS_SMALLINT);
    GetHeader().SetCount(count);
    for (int32_t n = m_hasBookmark ? 0 : 1; n <= count; ++n)
    {
        const uint16_t record = static_cast<uint16_t>(n);
        if (!in_source->DynamicHasRecord(record))
        {
            continue;
        }
        CopyCommonRecordFields(in_source, record, record);
        FindOrCreateRecord(record);
        CopyPointerFields(in_source, record);
    }
}

void AppDescriptor::CheckSequentialRecords(uint16_t in_count) const
{
    bool sequential = (GetHeader().GetCount() >= static_cast<int32_t>(in_count));
    for (uint16_t n = 1; sequential && (n <= in_count); ++n)
    {
        sequential = DynamicHasRecord(n);
    }
    if (!sequential)
    {
        TAVROTHROW(
            ErrorException(Support::DIAG_WRONG_COUNT_FIELD, Support::ODBC_ERROR, tavro_wstring(L"DescRecNotSeq")));
    }
}

uint16_t AppDescriptor::GetNumContiguousBoundRecords() const
{
    uint16_t count = 0;
    while (DynamicHasRecord(static_cast<uint16_t>(count + 1)))
    {
        ++count;
    }
    return count;
}

bool AppDescriptor::RowAsksForDataAtExec(const AppDescriptorRecord& in_record, int64_t in_offset) const
{
    const int64_t* lengths = in_record.GetOctetLengthPtr();
    if (nullptr == lengths)
    {
        return false;
    }
    const int64_t length = *reinterpret_cast<const int64_t*>(reinterpret_cast<const char*>(lengths) + in_offset);
    const bool atExecution = (SQL_DATA_AT_EXEC == length) || (length <= SQL_LEN_DATA_AT_EXEC_OFFSET);
    if (!atExecution)
    {
        return false;
    }
    const int64_t* indicators = in_record.GetIndicatorPtr();
    if (nullptr == indicators)
    {
        return true;
    }
    // Length and indicator entries of a row sit at the same offset.
    const int64_t indicator = *reinterpret_cast<const int64_t*>(reinterpret_cast<const char*>(indicators) + in_offset);
    return SQL_NULL_DATA != indicator;
}

bool AppDescriptor::FindNextDataAtExecParam(ParameterSets::Iterator& io_iterator, uint16_t in_record)
{
    AppDescriptorRecord* record = GetBoundRecord(in_record);
    if ((nullptr == record) || (nullptr == record->GetOctetLengthPtr()))
    {
        return false;
    }
    if (io_iterator.IsPositioned())
    {
        record->SetOffset(GetHeader().GetBindType(), m_currentBindOffset, io_iterator.GetCurrentRow());
        if (nullptr == record->GetOctetLengthEntry())
        {
            return false;
        }
        if (RowAsksForDataAtExec(*record, record->GetLengthIndicatorOffset()))
        {
            return true;
        }
    }
    uint64_t row = 0;
    while (io_iterator.GetNextParameterSet(row))
    {
        const int64_t offset =
            record->GetBindOffset() + static_cast<int64_t>((row - 1) * record->GetLengthIndicatorStride());
        if (RowAsksForDataAtExec(*record, offset))
        {
            return true;
        }
    }
    return false;
}

void AppDescriptor::IncrementChangeCounter(uint16_t in_record)
{
    if (m_changeCounters.size() <= in_record)
    {
        m_changeCounters.resize(static_cast<size_t>(in_record) + 1, 0);
    }
    ++m_changeCounters[in_record];
}

uint64_t AppDescriptor::GetChangeCounter(uint16_t in_record) const
{
    return (in_record < m_changeCounters.size()) ? m_changeCounters[in_record] : 0;
}

void AppDescriptor::UpdateCurrentBindOffset()
{
    const void* pointer = GetHeader().GetBindOffsetPtr();
    m_currentBindOffset = (nullptr == pointer) ? 0 : DescriptorFieldIO::Read<int64_t>(pointer);
}

} // namespace ODBC
} // namespace Tavro
