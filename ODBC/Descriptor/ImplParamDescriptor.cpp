/*
 * Holds the records that describe a statement's parameters, indexed by parameter number. Values
 * arrive in three ways: from the application through SetDescField and SetRecord, from another
 * descriptor through CopyDesc, and from the query executor, which calls back RegisterParameter or
 * GetParameter while PopulateParameters or UpdateParameters runs. After a successful populate, a
 * private copy of the records is kept, so that the driver's description can still be read once the
 * application has changed the live ones. Most work is done under the statement's lock, which is
 * taken again in nested calls and so must be re-entrant.
 */
#include "ODBC/ImplParamDescriptor.h"

#include "DSI/CallbackException.h"
#include "DSI/DSIParameterLengths.h"
#include "DSI/IConnection.h"
#include "DSI/IQueryExecutor.h"
#include "DescriptorFieldIO.h"
#include "ODBC/AutoPopulateParamSource.h"
#include "ODBC/Connection.h"
#include "ODBC/DescriptorHelper.h"
#include "ODBC/ExecuteParamSource.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "Support/DiagState.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/VoidPtrConverter.h"
#include "Support/tavro_wstring.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <vector>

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

// Goes by the diagnostic state, not the message. RejectReadOnlyField raises the same state, so a
// read-only refusal would count as a missing field as well.
bool IsMissingField(const ErrorException& in_error)
{
    return Support::DIAG_INVALID_DSCPTR_FIELD_IDENT == in_error.GetStateKey();
}

// Fields a copy takes after the type fields when the source has them, with
// their length codes; the unsigned mark is skipped like the others when the
// source lacks it (an application descriptor), so a copy from one never
// fails half-done.
struct OptionalField
{
    int16_t m_field;
    // The SQL_IS_ code handed to SetField in place of a byte length.
    int32_t m_lengthCode;
};

// Each is tried by itself, so one that the source lacks does not stop those after it.
constexpr OptionalField COPIED_OPTIONAL_FIELDS[] = {
    {SQL_DESC_UNSIGNED, SQL_IS_SMALLINT},
    {SQL_DESC_PARAMETER_TYPE, SQL_IS_SMALLINT},
    {SQL_DESC_CASE_SENSITIVE, SQL_IS_INTEGER},
};

// Copied after the name, which marks a record named: an unnamed source
// record stays unnamed.
constexpr OptionalField COPIED_UNNAMED = {SQL_DESC_UNNAMED, SQL_IS_SMALLINT};

} // namespace

// in_statement must not be null and must outlive the descriptor, which shares its critical section
// and keeps a reference to it. m_defaultRecord, numbered 0, answers reads of parameters that have
// no record of their own.
ImplParamDescriptor::ImplParamDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                                         Support::ILogger* in_log, Statement* in_statement)
    : Descriptor(in_handle, IMPLEMENTATION_HANDLE, in_messageSource, in_log, in_statement->GetCriticalSection(),
                 in_statement->GetParentConnection()),
      m_defaultRecord(in_statement->GetParentConnection()->GetDSIConnection(), 0),
      m_isRegistrationPermitted(false),
      m_statement(*in_statement)
{
    // Slot 0 stays empty so that parameter n sits at index n; the size is therefore the record
    // count plus one.
    m_records.DeleteResize(1, nullptr);
}

ImplParamDescriptor::~ImplParamDescriptor() = default;

// DescriptorHeader also stores an array size, a bind type and a bind offset, but those are not
// header fields of this kind of descriptor and go on to the record checks.
bool ImplParamDescriptor::IsSupportedHeaderField(int16_t in_field) const
{
    return (SQL_DESC_ARRAY_STATUS_PTR == in_field) || (SQL_DESC_ROWS_PROCESSED_PTR == in_field) ||
           (SQL_DESC_COUNT == in_field) || (SQL_DESC_ALLOC_TYPE == in_field);
}

// SetField does not consult this list, which lets CopyOptionalField write SQL_DESC_UNSIGNED and
// SQL_DESC_CASE_SENSITIVE although they are refused here.
void ImplParamDescriptor::RejectReadOnlyField(int16_t in_field) const
{
    switch (in_field)
    {
    case SQL_DESC_UNSIGNED:
    case SQL_DESC_FIXED_PREC_SCALE:
    case SQL_DESC_CASE_SENSITIVE:
    case SQL_DESC_TYPE_NAME:
    case SQL_DESC_LOCAL_TYPE_NAME:
    case SQL_DESC_NUM_PREC_RADIX:
    case SQL_DESC_NULLABLE:
    case SQL_DESC_ALLOC_TYPE:
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                  tavro_wstring(L"ReadOnlyDescField")));
    default:
        return;
    }
}

// Record 0 is the bookmark in ODBC, and parameters have none.
void ImplParamDescriptor::CheckRecordNotBookmark(uint16_t in_record) const
{
    if (0 == in_record)
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                  tavro_wstring(L"BookmarkColumnNotSupported")));
    }
}

// Null covers both a number past the end and a gap, so callers need one test. Ownership stays with
// m_records.
ImplParamDescriptorRecord* ImplParamDescriptor::GetExistingRecord(uint16_t in_record) const
{
    return (in_record < m_records.size()) ? m_records[in_record] : nullptr;
}

bool ImplParamDescriptor::DynamicHasRecord(uint16_t in_record) const
{
    return nullptr != GetExistingRecord(in_record);
}

// Whether a custom field exists depends on the record's current SQL type, so the answer can change
// when the type does. A true result also promises that the record exists, which GetField and
// SetDescField rely on when they dereference it.
bool ImplParamDescriptor::IsCustomFieldOfRecord(uint16_t in_record, int16_t in_field) const
{
    const ImplParamDescriptorRecord* record = GetExistingRecord(in_record);
    if (nullptr == record)
    {
        return false;
    }
    const Support::SqlDataTypeUtilities& utilities =
        *GetParentConnection()->GetDSIConnection()->GetSqlDataTypeUtilities();
    const int16_t type = record->GetMetadata()->GetSqlType();
    // The type is tested first, so the utilities are not asked about custom fields of a type they
    // do not support.
    return utilities.IsSupportedType(type) && utilities.IsSupportedCustomMetadataField(type, in_field);
}

// Asking for parameter 3 on an empty descriptor grows the list to four slots and sets the count to
// 3; slots 1 and 2 stay null and read as defaults. Callers must have refused record 0 already.
ImplParamDescriptorRecord* ImplParamDescriptor::FindOrCreateRecord(uint16_t in_record)
{
    TAVRO_ASSERT(in_record > 0);
    if (in_record >= m_records.size())
    {
        m_records.DeleteResize(static_cast<size_t>(in_record) + 1, nullptr);
        // The count follows the highest record created; filling a gap below it leaves the count
        // alone.
        GetHeader().SetCount(static_cast<int16_t>(in_record));
    }
    ImplParamDescriptorRecord* record = m_records[in_record];
    if (nullptr == record)
    {
        // Held by an AutoPtr until the list takes it over, so the record has an owner at each
        // step.
        Support::AutoPtr<ImplParamDescriptorRecord> created(
            new ImplParamDescriptorRecord(GetParentConnection()->GetDSIConnection(), in_record));
        record = created.Get();
        m_records.Reset(in_record, created.Detach());
    }
    return record;
}

// Unlike GetExistingRecord, this tells a gap from a number past the end: a gap yields the default
// record, a number beyond the list throws.
const ImplParamDescriptorRecord* ImplParamDescriptor::GetRecordOrDefault(uint16_t in_record) const
{
    if (in_record >= m_records.size())
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidDescIndex")));
    }
    const ImplParamDescriptorRecord* record = m_records[in_record];
    return (nullptr != record) ? record : &m_defaultRecord;
}

// Tries the header, then the driver's custom fields, then the record. in_record is ignored for
// header fields, so they can be read with record 0.
void ImplParamDescriptor::GetField(Support::IWarningListener* in_listener, uint16_t in_record, int16_t in_field,
                                   void* out_value, int32_t in_bufferLength, int32_t* out_length,
                                   bool in_lengthsInChars) const
{
    HandleLockHolder lock(GetCriticalSection());
    if (IsSupportedHeaderField(in_field))
    {
        GetHeader().GetField(in_field, out_value, out_length);
        return;
    }
    if (!ImplParamDescriptorRecord::IsSupportedField(in_field) &&
        !ImplParamDescriptorRecord::IsSupportedSDKField(in_field))
    {
        if (!IsCustomFieldOfRecord(in_record, in_field))
        {
            RaiseInvalidField();
        }
        // Cannot be null: IsCustomFieldOfRecord has just found the record under the same lock.
        GetExistingRecord(in_record)->GetCustomField(in_listener, in_field, out_value, in_bufferLength, out_length,
                                                     in_lengthsInChars);
        return;
    }
    CheckRecordNotBookmark(in_record);
    GetRecordOrDefault(in_record)->GetField(in_listener, in_field, out_value, in_bufferLength, out_length,
                                            in_lengthsInChars);
    // Must follow the read, because it rewrites the value already placed in the caller's buffer.
    AdaptConciseType(in_field, out_value);
}

// Creates the record when it does not exist, even if the record then refuses the value. Custom
// fields are not accepted here; they go through SetDescField.
void ImplParamDescriptor::SetField(uint16_t in_record, int16_t in_field, void* in_value, int32_t in_length)
{
    HandleLockHolder lock(GetCriticalSection());
    if (IsSupportedHeaderField(in_field))
    {
        GetHeader().SetField(in_field, in_value);
        if (SQL_DESC_COUNT == in_field)
        {
            // A new count resizes the list at once: a count of 2 leaves slots 0 to 2, and added
            // slots hold no record.
            m_records.DeleteResize(static_cast<size_t>(GetHeader().GetCount()) + 1, nullptr);
        }
        return;
    }
    if (!ImplParamDescriptorRecord::IsSupportedField(in_field) && (SQL_DESC_DATA_PTR != in_field))
    {
        RaiseInvalidField();
    }
    CheckRecordNotBookmark(in_record);
    FindOrCreateRecord(in_record)->SetField(in_field, in_value, in_length);
}

void ImplParamDescriptor::SetDescField(uint16_t in_record, int16_t in_field, void* in_value, int32_t in_length)
{
    HandleLockHolder lock(GetCriticalSection());
    if (SQL_DESC_UNNAMED == in_field)
    {
        CheckRecordNotBookmark(in_record);
        // Only the driver names a parameter unnamed or not; an application
        // gives a name through SQL_DESC_NAME.
        if (SQL_NAMED == Support::VoidPtrConverter::GetInt16FromVoidPtr(in_value))
        {
            TAVROTHROW(ErrorException(Support::DIAG_INVALID_ATTR_OPT_IDENT, Support::ODBC_ERROR,
                                      tavro_wstring(L"DescUnnamedNotAllowed")));
        }
    }
    else if (IsCustomFieldOfRecord(in_record, in_field))
    {
        // Custom fields end here and do not reach the base class, whose handling is for the
        // standard fields.
        GetExistingRecord(in_record)->SetCustomField(in_field, in_value, in_length);
        return;
    }
    Descriptor::SetDescField(in_record, in_field, in_value, in_length);
}

// A number past the end throws before any output is written, while a gap gives the defaults.
void ImplParamDescriptor::GetRecord(Support::IWarningListener* in_listener, uint16_t in_record, void* out_name,
                                    int16_t in_bufferLength, int16_t* out_nameLength, int16_t* out_type,
                                    int16_t* out_subType, int64_t* out_length, int16_t* out_precision,
                                    int16_t* out_scale, int16_t* out_nullable) const
{
    HandleLockHolder lock(GetCriticalSection());
    CheckRecordNotBookmark(in_record);
    const ImplParamDescriptorRecord* record = GetRecordOrDefault(in_record);
    if ((nullptr != out_name) || (nullptr != out_nameLength))
    {
        // The name length is gathered in 32 bits, as GetField reports it, and then narrowed for
        // the caller. It counts characters here, not bytes.
        int32_t nameLength = 0;
        GetField(in_listener, in_record, SQL_DESC_NAME, out_name, in_bufferLength, &nameLength, true);
        if (nullptr != out_nameLength)
        {
            *out_nameLength = static_cast<int16_t>(nameLength);
        }
    }
    // Read straight from the record. None of these is the concise type, so the version adaptation
    // in GetField is not needed.
    record->GetField(nullptr, SQL_DESC_TYPE, out_type, 0, nullptr, false);
    record->GetField(nullptr, SQL_DESC_DATETIME_INTERVAL_CODE, out_subType, 0, nullptr, false);
    record->GetField(nullptr, SQL_DESC_OCTET_LENGTH, out_length, 0, nullptr, false);
    record->GetField(nullptr, SQL_DESC_PRECISION, out_precision, 0, nullptr, false);
    record->GetField(nullptr, SQL_DESC_SCALE, out_scale, 0, nullptr, false);
    record->GetField(nullptr, SQL_DESC_NULLABLE, out_nullable, 0, nullptr, false);
}

// The octet length and indicator pointers are accepted for the sake of the common signature and
// ignored.
void ImplParamDescriptor::SetRecord(uint16_t in_record, int16_t in_type, int16_t in_subType, int64_t in_length,
                                    int16_t in_precision, int16_t in_scale, void* in_data,
                                    int64_t* /* in_octetLengthPtr */, int64_t* /* in_indicatorPtr */)
{
    CheckRecordNotBookmark(in_record);
    HandleLockHolder lock(GetCriticalSection());
    ImplParamDescriptorRecord* record = FindOrCreateRecord(in_record);
    // DescriptorRecord::SetType takes the subcode from the record, which may still hold an earlier
    // one. The concise type is therefore built from in_subType: SQL_DATETIME with 3 becomes 93. A
    // bad subcode throws before the type is set, though the record may already have been created.
    if ((SQL_DATETIME == in_type) || (SQL_INTERVAL == in_type))
    {
        int16_t concise = (SQL_DATETIME == in_type) ? DescriptorHelper::GetConciseTypeForDatetimeSubcode(in_subType)
                                                    : DescriptorHelper::GetConciseTypeForIntervalSubcode(in_subType);
        record->SetField(SQL_DESC_CONCISE_TYPE, &concise, SQL_IS_SMALLINT);
    }
    else
    {
        int16_t type = in_type;
        record->SetField(SQL_DESC_TYPE, &type, SQL_IS_SMALLINT);
    }
    // The type goes first, since in ODBC a change of type resets precision and scale to defaults,
    // which would undo the values set below.
    int64_t length = in_length;
    record->SetField(SQL_DESC_OCTET_LENGTH, &length, SQL_IS_INTEGER);
    int16_t precision = in_precision;
    record->SetField(SQL_DESC_PRECISION, &precision, SQL_IS_SMALLINT);
    int16_t scale = in_scale;
    record->SetField(SQL_DESC_SCALE, &scale, SQL_IS_SMALLINT);
    // Kept last: in ODBC, setting this field on a parameter descriptor of the implementation asks
    // for a consistency check, which needs the other fields in place.
    record->SetField(SQL_DESC_DATA_PTR, in_data, SQL_IS_POINTER);
}

// Reads the name twice, first with no buffer to learn its length in bytes, then into a buffer of
// the right size. An error for a source without names is left to CopyRecord.
void ImplParamDescriptor::CopyName(const Descriptor* in_source, uint16_t in_record)
{
    int32_t length = 0;
    in_source->GetField(GetWarningListener(), in_record, SQL_DESC_NAME, nullptr, 0, &length, false);
    const int32_t unit = Support::EncodingInfo::GetNumBytesInCodeUnit(tavro_wstring::s_driverManagerEncoding.load());
    // Leaves room for the terminator, one code unit wide: a five-character name in a two-byte
    // encoding has length 10 and needs 12 bytes.
    std::vector<unsigned char> buffer(static_cast<size_t>(length) + static_cast<size_t>(unit), 0);
    in_source->GetField(GetWarningListener(), in_record, SQL_DESC_NAME, buffer.data(),
                        static_cast<int32_t>(buffer.size()), &length, false);
    // Passes the length reported by the second read, which leaves out the extra unit.
    SetField(in_record, SQL_DESC_NAME, buffer.data(), length);
}

// Returns false when the source lacks the field and leaves the target untouched; other errors go
// on to the caller.
bool ImplParamDescriptor::CopyOptionalField(const Descriptor* in_source, uint16_t in_record, int16_t in_field,
                                            int32_t in_lengthCode)
{
    // Eight zeroed bytes, wide enough for the smallint and integer fields copied this way.
    int64_t value = 0;
    try
    {
        in_source->GetNonStringField(in_record, in_field, &value);
    }
    catch (const ErrorException& e)
    {
        if (IsMissingField(e))
        {
            return false;
        }
        TAVRO_TRACE(1, "Rethrowing current exception");
        throw;
    }
    SetField(in_record, in_field, &value, in_lengthCode);
    return true;
}

void ImplParamDescriptor::CopyRecord(const Descriptor* in_source, uint16_t in_record)
{
    // The type fields come first, because the fields after them refine a type that is already set.
    CopyCommonRecordFields(in_source, in_record, in_record);
    for (const OptionalField& optional : COPIED_OPTIONAL_FIELDS)
    {
        CopyOptionalField(in_source, in_record, optional.m_field, optional.m_lengthCode);
    }
    try
    {
        CopyName(in_source, in_record);
    }
    catch (const ErrorException& e)
    {
        // A source without a name is fine; any other failure ends the copy.
        if (!IsMissingField(e))
        {
            TAVRO_TRACE(1, "Rethrowing current exception");
            throw;
        }
    }
    CopyOptionalField(in_source, in_record, COPIED_UNNAMED.m_field, COPIED_UNNAMED.m_lengthCode);
}

// Replaces the header fields and all records. The old records go before the new ones are read, so
// a failure midway does not bring them back.
void ImplParamDescriptor::CopyDesc(const Descriptor* in_source)
{
    HandleLockHolder lock(GetCriticalSection());
    CopyCommonHeaderFields(in_source);
    m_records.DeleteClear();
    try
    {
        void* rowsProcessed = nullptr;
        // Not all kinds of descriptor have this field. When the source lacks it, nothing is set
        // here and the copy continues.
        in_source->GetNonStringField(0, SQL_DESC_ROWS_PROCESSED_PTR, &rowsProcessed);
        GetHeader().SetRowsProcessedPtr(rowsProcessed);
    }
    catch (const ErrorException& e)
    {
        if (!IsMissingField(e))
        {
            throw;
        }
    }
    // Read once before the loop, because the list is now empty and creating records lowers the
    // live count: after record 1 it would be 1, and a loop testing it would stop there.
    const int16_t count = GetHeader().GetCount();
    for (int32_t n = 1; n <= count; ++n)
    {
        const uint16_t record = static_cast<uint16_t>(n);
        // A gap in the source is skipped instead of being filled with a record of defaults.
        if (in_source->DynamicHasRecord(record))
        {
            CopyRecord(in_source, record);
        }
    }
}

void ImplParamDescriptor::DropRecord(uint16_t in_record)
{
    DropRecordOf(m_records, in_record);
}

void ImplParamDescriptor::DropRecords()
{
    HandleLockHolder lock(GetCriticalSection());
    m_records.DeleteClear();
    // Puts the empty slot 0 back, so that parameter numbers still match their indexes.
    m_records.DeleteResize(1, nullptr);
    GetHeader().SetCount(0);
    GetHeader().SetAllocType(SQL_DESC_ALLOC_AUTO);
}

// Asks for records 1 to in_count without a gap: with records 1 and 3, a count of 3 fails at 2.
// More records than asked for are allowed.
void ImplParamDescriptor::CheckSequentialRecords(uint16_t in_count) const
{
    // Also keeps the loop finite: the header count is at most 32767, so a larger in_count fails
    // here before n could wrap around.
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

// The record must exist. The caller owns the returned source, while the record remains owned by
// the descriptor.
Support::AutoPtr<ExecuteParamSource> ImplParamDescriptor::MakeNewExecuteParamSource(uint16_t in_record, bool in_isInput)
{
    TAVRO_ASSERT(DynamicHasRecord(in_record));
    return Support::AutoPtr<ExecuteParamSource>(new ExecuteParamSource(m_records[in_record], in_isInput, false));
}

void ImplParamDescriptor::FinishDescribing()
{
    // The sources handed to the executor end here, so it must not keep their pointers after its
    // callback returns. They are dropped first so that they go even when a check below throws.
    m_sources.DeleteClear();
    for (ImplParamDescriptorRecord* record : m_records)
    {
        if (nullptr != record)
        {
            // Gaps are passed over; the first inconsistent record throws and the rest are not
            // checked.
            record->CheckConsistency(record->GetMetadata()->GetSqlType(), *record->GetMetadata());
        }
    }
}

// Lets the executor describe the parameters through RegisterParameter, which works only while this
// call is in progress.
void ImplParamDescriptor::PopulateParameters(DSI::IQueryExecutor* in_executor)
{
    HandleLockHolder lock(GetCriticalSection());
    m_isRegistrationPermitted = true;
    // The former description goes before the attempt, so after a failure GetDescribedField reads
    // the live records and not a stale copy.
    m_described.DeleteClear();
    try
    {
        in_executor->PopulateParameters(this);
    }
    catch (...)
    {
        // Registration has to be closed on this path too, or later calls to RegisterParameter
        // would be let through.
        m_isRegistrationPermitted = false;
        m_sources.DeleteClear();
        throw;
    }
    m_isRegistrationPermitted = false;
    FinishDescribing();
    // Reached only when the records are consistent; if FinishDescribing throws, no description is
    // kept.
    RememberDescription();
}

// Copies the records themselves, not their pointers, so later changes to the live ones do not show
// in the description.
void ImplParamDescriptor::RememberDescription()
{
    m_described.DeleteClear();
    m_described.reserve(m_records.size());
    for (const ImplParamDescriptorRecord* record : m_records)
    {
        // A gap is stored as null, which keeps parameter n at index n in the copy as well.
        m_described.TakeOwnership((nullptr == record) ? nullptr : new ImplParamDescriptorRecord(*record));
    }
}

void ImplParamDescriptor::ForgetDescribedParameters()
{
    HandleLockHolder lock(GetCriticalSection());
    m_described.DeleteClear();
}

// Rewrites a concise type in place for the application's ODBC version: an ODBC 2 application that
// would have read 93 gets 11. Other fields and a null buffer are left alone.
void ImplParamDescriptor::AdaptConciseType(int16_t in_field, void* io_value) const
{
    if ((SQL_DESC_CONCISE_TYPE == in_field) && (nullptr != io_value))
    {
        const int16_t type = DescriptorFieldIO::Read<int16_t>(io_value);
        const int16_t adapted =
            DescriptorHelper::AdaptConciseTypeWithOdbcVersion(type, m_statement.GetDiagManager().GetODBCVersion());
        DescriptorFieldIO::Write(adapted, io_value, nullptr);
    }
}

// Prefers the executor's description and falls back to the live record when there is none for this
// number.
void ImplParamDescriptor::GetDescribedField(uint16_t in_record, int16_t in_field, void* out_value,
                                            int32_t in_bufferLength) const
{
    HandleLockHolder lock(GetCriticalSection());
    const ImplParamDescriptorRecord* described = GetDescribedRecord(in_record);
    if (nullptr == described)
    {
        GetField(nullptr, in_record, in_field, out_value, in_bufferLength, nullptr, false);
        return;
    }
    described->GetField(nullptr, in_field, out_value, in_bufferLength, nullptr, false);
    // GetField adapts the type itself, but this path reads the record directly and has to do it
    // here.
    AdaptConciseType(in_field, out_value);
}

// The record belongs to m_described: the pointer ends with the next PopulateParameters or
// ForgetDescribedParameters. Number 0 gives null, as its slot is empty.
const ImplParamDescriptorRecord* ImplParamDescriptor::GetDescribedRecord(uint16_t in_parameterNumber) const
{
    HandleLockHolder lock(GetCriticalSection());
    return (in_parameterNumber < m_described.size()) ? m_described[in_parameterNumber] : nullptr;
}

// Judges the executor's description and not the live record, so it is false for a parameter that
// was not described, whatever the application has set.
bool ImplParamDescriptor::IsDescribedAsUnboundedText(uint16_t in_parameterNumber) const
{
    const ImplParamDescriptorRecord* described = GetDescribedRecord(in_parameterNumber);
    if (nullptr == described)
    {
        return false;
    }
    const Support::SqlTypeMetadata& type = *described->GetMetadata();
    return type.IsAnyCharacterType() &&
           (DSI::DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH == type.GetLengthOrIntervalPrecision());
}

// Registration stays closed here, so the executor can change existing parameters through
// GetParameter but cannot add any. The remembered description is not renewed either.
void ImplParamDescriptor::UpdateParameters(DSI::IQueryExecutor* in_executor)
{
    HandleLockHolder lock(GetCriticalSection());
    try
    {
        in_executor->UpdateParameters(*this);
    }
    catch (...)
    {
        m_sources.DeleteClear();
        throw;
    }
    FinishDescribing();
}

// Makes a new source at each call, even for the same record. m_sources owns it, and the caller
// gets a plain pointer it must not delete.
DSI::IParameterSource* ImplParamDescriptor::HandOutSource(ImplParamDescriptorRecord* in_record)
{
    try
    {
        Support::AutoPtr<AutoPopulateParamSource> source(new AutoPopulateParamSource(in_record));
        DSI::IParameterSource* handedOut = source.Get();
        m_sources.TakeOwnership(source.Detach());
        return handedOut;
    }
    catch (...)
    {
        // The executor is the caller here, so whatever was thrown is turned into the callback
        // exception type, with its message, row and column kept.
        const ErrorException error = ErrorException::GetCurrentExceptionAsErrorException(Support::ODBC_ERROR);
        TAVROTHROW(
            DSI::CallbackException(error.GetLocalizableDiagnostic(), error.GetRowNumber(), error.GetColumnNumber()));
    }
}

// Numbers may come in any order and may repeat; a repeated one gets another source on the same
// record.
DSI::IParameterSource* ImplParamDescriptor::RegisterParameter(uint16_t in_parameterNumber)
{
    if (0 == in_parameterNumber)
    {
        TAVROTHROW(DSI::CallbackException(Support::ODBC_ERROR, tavro_wstring(L"InvalidParamRegistIndex")));
    }
    HandleLockHolder lock(GetCriticalSection());
    if (!m_isRegistrationPermitted)
    {
        TAVROTHROW(DSI::BadStateException(Support::ODBC_ERROR, tavro_wstring(L"ParamRegistNotPermit")));
    }
    ImplParamDescriptorRecord* record = nullptr;
    try
    {
        record = FindOrCreateRecord(in_parameterNumber);
    }
    catch (...)
    {
        const ErrorException error = ErrorException::GetCurrentExceptionAsErrorException(Support::ODBC_ERROR);
        TAVROTHROW(
            DSI::CallbackException(error.GetLocalizableDiagnostic(), error.GetRowNumber(), error.GetColumnNumber()));
    }
    return HandOutSource(record);
}

// Returns null for an unknown number instead of creating a record. It does not look at
// m_isRegistrationPermitted, so it also works during UpdateParameters.
DSI::IParameterSource* ImplParamDescriptor::GetParameter(uint16_t in_parameterNumber)
{
    if (0 == in_parameterNumber)
    {
        TAVROTHROW(DSI::CallbackException(Support::ODBC_ERROR, tavro_wstring(L"InvalidParamRegistIndex")));
    }
    HandleLockHolder lock(GetCriticalSection());
    ImplParamDescriptorRecord* record = GetExistingRecord(in_parameterNumber);
    return (nullptr == record) ? nullptr : HandOutSource(record);
}

} // namespace ODBC
} // namespace Tavro
