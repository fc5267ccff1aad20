/*
 * Answers descriptor queries about the columns of a statement's result. PopulateRecords stores the
 * column source and sets the header count, and Reset undoes both. GetField takes the statement's
 * lock and sorts a field into header, standard or custom; standard fields go through GetColumn to
 * GetRecordField, which derives each value from the column and its metadata. GetRecord gathers
 * several of those values under one lock. Apart from a few header fields, the contents cannot be
 * written from outside, and attempts raise errors.
 */
#include "ODBC/ImplRowDescriptor.h"

#include "../DataProcessing/OutputEncodings.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IConnection.h"
#include "DSI/ODBCSemantics.h"
#include "DescriptorFieldIO.h"
#include "ODBC/Attributes.h"
#include "ODBC/Connection.h"
#include "ODBC/DescriptorHelper.h"
#include "ODBC/Driver.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementAttributes.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <sqlext.h>

#include <string>
#include <vector>

namespace Tavro {
namespace ODBC {

using DescriptorFieldIO::Write;
using Support::ErrorException;
using Support::SqlTypeMetadata;
using Support::tavro_wstring;

namespace {

// Largest column size that the 16-bit SQL_DESC_PRECISION field can carry.
constexpr uint32_t MAX_SMALLINT = 32767;

[[noreturn]] void RaiseCannotModify()
{
    TAVROTHROW(ErrorException(Support::DIAG_CANT_MODIFY_ROW_DSCPTR, Support::ODBC_ERROR,
                              tavro_wstring(L"CannotModImpRowDesc")));
}

[[noreturn]] void RaiseInvalidField()
{
    TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                              tavro_wstring(L"InvalidDescFieldIdent")));
}

/// A code the column answered outside the values ODBC defines for the field.
int16_t CheckedCode(int32_t in_value, int32_t in_highest, const char* in_fieldName)
{
    // The codes of the fields checked here run from 0 upwards without gaps, so a range test is
    // enough. For SQL_DESC_NULLABLE the highest is 2: an answer of 2 passes and 3 raises an error
    // naming the field and the value.
    if ((in_value < 0) || (in_value > in_highest))
    {
        TAVROTHROW(ODBCInternalException(Support::LocalizableDiagnostic(
            Support::ODBC_ERROR, tavro_wstring(L"DescFieldValueNotSupported"),
            std::vector<tavro_wstring>{tavro_wstring(in_fieldName), tavro_wstring(std::to_string(in_value))})));
    }
    return static_cast<int16_t>(in_value);
}

// Yields a 16-bit value; callers whose field is 32 bits wide cast the result before writing it.
int16_t AsFlag(bool in_value)
{
    return in_value ? 1 : 0;
}

// Selects the types whose SQL_DESC_PRECISION is the metadata's precision. For other types
// GetRecordField falls back on the column size.
bool HasPrecision(const SqlTypeMetadata& in_metadata)
{
    return in_metadata.IsApproximateNumericType() || in_metadata.IsExactNumericType() || in_metadata.IsIntervalType() ||
           in_metadata.IsDatetimeType();
}

} // namespace

// Uses the statement's own critical section, so work on the descriptor and on the statement
// excludes each other. The statement is kept by reference and must outlive the descriptor. Until
// PopulateRecords runs, column queries report that the statement is not prepared.
ImplRowDescriptor::ImplRowDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                                     Support::ILogger* in_log, Statement* in_statement)
    : Descriptor(in_handle, IMPLEMENTATION_HANDLE, in_messageSource, in_log, in_statement->GetCriticalSection(),
                 in_statement->GetParentConnection()),
      m_columns(nullptr),
      m_isPopulated(false),
      m_statement(*in_statement)
{
}

ImplRowDescriptor::~ImplRowDescriptor() = default;

// Must match the cases of GetRecordField. A field listed here without a case there ends in that
// method's internal error; a case there that is not listed here is never reached through GetField,
// which would look the field up among the custom ones instead.
bool ImplRowDescriptor::IsStandardField(int16_t in_field)
{
    switch (in_field)
    {
    case SQL_DESC_CONCISE_TYPE:
    case SQL_COLUMN_LENGTH:
    case SQL_COLUMN_PRECISION:
    case SQL_COLUMN_SCALE:
    case SQL_DESC_DISPLAY_SIZE:
    case SQL_DESC_UNSIGNED:
    case SQL_DESC_FIXED_PREC_SCALE:
    case SQL_DESC_UPDATABLE:
    case SQL_DESC_AUTO_UNIQUE_VALUE:
    case SQL_DESC_CASE_SENSITIVE:
    case SQL_DESC_SEARCHABLE:
    case SQL_DESC_TYPE_NAME:
    case SQL_DESC_TABLE_NAME:
    case SQL_DESC_SCHEMA_NAME:
    case SQL_DESC_CATALOG_NAME:
    case SQL_DESC_LABEL:
    case SQL_DESC_BASE_COLUMN_NAME:
    case SQL_DESC_BASE_TABLE_NAME:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    case SQL_DESC_LITERAL_PREFIX:
    case SQL_DESC_LITERAL_SUFFIX:
    case SQL_DESC_LOCAL_TYPE_NAME:
    case SQL_DESC_NUM_PREC_RADIX:
    case SQL_DESC_TYPE:
    case SQL_DESC_LENGTH:
    case SQL_DESC_PRECISION:
    case SQL_DESC_SCALE:
    case SQL_DESC_DATETIME_INTERVAL_CODE:
    case SQL_DESC_NULLABLE:
    case SQL_DESC_NAME:
    case SQL_DESC_UNNAMED:
    case SQL_DESC_OCTET_LENGTH:
    case DESC_FIELD_DATA_SOURCE_TYPE:
    case DESC_FIELD_VALUE_ENCODING:
    case DESC_FIELD_DATA_TYPE_VERSION:
        return true;
    default:
        return false;
    }
}

// The header fields this descriptor answers. SQL_DESC_ARRAY_SIZE, SQL_DESC_BIND_OFFSET_PTR and
// SQL_DESC_BIND_TYPE are left out on purpose, and GetField turns them down by name.
bool ImplRowDescriptor::IsSupportedHeaderField(int16_t in_field) const
{
    return (SQL_DESC_ARRAY_STATUS_PTR == in_field) || (SQL_DESC_ROWS_PROCESSED_PTR == in_field) ||
           (SQL_DESC_COUNT == in_field) || (SQL_DESC_ALLOC_TYPE == in_field);
}

// Returns quietly for the two header pointers an application may set, and raises for any other
// field, SQL_DESC_COUNT included.
void ImplRowDescriptor::RejectReadOnlyField(int16_t in_field) const
{
    if ((SQL_DESC_ARRAY_STATUS_PTR != in_field) && (SQL_DESC_ROWS_PROCESSED_PTR != in_field))
    {
        RaiseCannotModify();
    }
}

// A null in_columns means a statement without a result set: the count becomes 0, yet the
// descriptor counts as populated. That lets GetField tell "no columns" (no data) from "not
// prepared" (an error). The column source is used by later queries, so it must stay valid until
// Reset or the next call here.
void ImplRowDescriptor::PopulateRecords(DSI::IColumns* in_columns)
{
    m_columns = in_columns;
    GetHeader().SetCount(
        static_cast<int16_t>((nullptr == in_columns) ? 0 : static_cast<int32_t>(in_columns->GetColumnCount())));
    m_isPopulated = true;
}

// Back to the unprepared state. The pointer and the count are dropped together, so no record
// number passes HasRecord while there is no column source.
void ImplRowDescriptor::Reset()
{
    m_columns = nullptr;
    m_isPopulated = false;
    GetHeader().SetCount(0);
}

// Record numbers start at 1; 0 is the bookmark column and has no record here. The count is read as
// unsigned 16 bits because PopulateRecords stores it through int16_t: 40000 columns are stored as
// -25536 and compare as 40000 again.
bool ImplRowDescriptor::HasRecord(uint16_t in_record) const
{
    return (in_record >= 1) && (static_cast<int32_t>(in_record) <= static_cast<uint16_t>(GetHeader().GetCount()));
}

bool ImplRowDescriptor::DynamicHasRecord(uint16_t in_record) const
{
    return HasRecord(in_record);
}

// Raises the no-data condition for record 0, for a number beyond the count and when there is no
// column source, so callers may use the result without a range check of their own.
DSI::IColumn* ImplRowDescriptor::GetColumn(uint16_t in_record) const
{
    if (!HasRecord(in_record) || (nullptr == m_columns))
    {
        TAVROTHROW(NoDataException(tavro_wstring(L"DescRecNotFound")));
    }
    // Records count from 1 and columns from 0: record 1 is column 0.
    return m_columns->GetColumn(static_cast<uint16_t>(in_record - 1));
}

void ImplRowDescriptor::CheckPopulated() const
{
    if (!m_isPopulated)
    {
        TAVROTHROW(ErrorException(Support::DIAG_STMT_NOT_PREPARED, Support::ODBC_ERROR, tavro_wstring(L"StmtNotPrep")));
    }
}

// The DSI driver's semantics decide from the metadata whether a column has a definite length.
// Callers report SQL_NO_TOTAL or 0 when it has none.
bool ImplRowDescriptor::IsLengthKnown(DSI::IColumn& in_column) const
{
    DSI::ODBCSemantics* semantics = Driver::GetDriver()->GetSemantics();
    TAVRO_ASSERT(semantics);
    return semantics->IsLengthKnown(*in_column.GetMetadata());
}

// Size in bytes of the column's data as the application receives it. A wide column of size 50
// gives 100 with 2-byte code units and 200 with 4-byte ones; a character or binary column of size
// 50 gives 50; other types take the fixed size from their metadata. Callers ask IsLengthKnown
// first.
uint64_t ImplRowDescriptor::GetOctetLength(DSI::IColumn& in_column) const
{
    const SqlTypeMetadata& metadata = *in_column.GetMetadata();
    // The encoding is found by way of the default C type: the column's type gives the C type, that
    // gives a SQL type, and GetTargetEncoding picks the encoding for it on this connection.
    const Support::TDWType cType = Support::TypeConversionInfo::GetCDefaultType(metadata.GetTDWType());
    TAVRO_ASSERT(!Support::TypeConversionInfo::IsSqlType(cType));
    DSI::IConnection& connection = *GetParentConnection()->GetDSIConnection();
    const Support::EncodingType encoding =
        GetTargetEncoding(Support::TypeConversionInfo::GetSqlTypeForTDWType(cType), connection);
    const uint64_t size = in_column.GetColumnSize();
    // Wide characters take the code units of the encoding the application
    // receives them in.
    if (metadata.IsWideCharacterType())
    {
        return size * Support::EncodingInfo::GetNumBytesInCodeUnit(encoding);
    }
    if (metadata.IsCharacterType() || metadata.IsBinaryType())
    {
        return size;
    }
    return metadata.GetOctetLength();
}

// Writes one standard field of a column the caller has already looked up; it takes no lock and
// does no population check itself. The casts fix the integer type handed to Write, and GetRecord
// depends on them: it passes an int64_t pointer for SQL_DESC_OCTET_LENGTH and int16_t pointers for
// its other numeric fields. Text goes through writeText, which honours the buffer length and the
// choice between characters and bytes.
void ImplRowDescriptor::GetRecordField(Support::IWarningListener* in_listener, DSI::IColumn* in_column,
                                       int16_t in_field, void* out_value, int32_t in_bufferLength, int32_t* out_length,
                                       bool in_lengthsInChars) const
{
    TAVRO_ASSERT(in_column);
    DSI::IColumn& column = *in_column;
    const SqlTypeMetadata& metadata = *column.GetMetadata();
    const auto writeText = [&](const tavro_wstring& in_text) {
        DescriptorHelper::ExtractStringData(in_listener, in_text, in_bufferLength, out_value, out_length,
                                            in_lengthsInChars);
    };
    // Filled by the columns' getters that return text through a parameter; it stays empty if none
    // is called.
    tavro_wstring text;
    switch (in_field)
    {
    case SQL_DESC_CONCISE_TYPE:
        // ODBC 2 and ODBC 3 number the date and time types differently (a date is 9 in one and 91
        // in the other), so the version the application asked for goes into the answer.
        Write(DescriptorHelper::AdaptConciseTypeWithOdbcVersion(metadata.GetSqlType(),
                                                                m_statement.GetDiagManager().GetODBCVersion()),
              out_value, out_length);
        return;
    case SQL_COLUMN_LENGTH:
    case SQL_DESC_OCTET_LENGTH:
    {
        // An unknown length is reported as SQL_NO_TOTAL, not as 0, which would read as a real
        // size.
        const int64_t value = IsLengthKnown(column) ? static_cast<int64_t>(GetOctetLength(column)) : SQL_NO_TOTAL;
        Write(value, out_value, out_length);
        return;
    }
    case SQL_COLUMN_PRECISION:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    {
        // DECIMAL(10,2) answers 10 from its precision, an interval answers its leading field's
        // precision, and the remaining types keep the column size, so VARCHAR(50) answers 50.
        int32_t value = static_cast<int32_t>(column.GetColumnSize());
        if (metadata.IsExactNumericType())
        {
            value = metadata.GetPrecision();
        }
        else if (metadata.IsIntervalType())
        {
            value = static_cast<int32_t>(metadata.GetLengthOrIntervalPrecision());
        }
        Write(value, out_value, out_length);
        return;
    }
    case SQL_COLUMN_SCALE:
    case SQL_DESC_SCALE:
        // Time and interval types keep their fractional seconds digits as the metadata's
        // precision, so that is what they report as scale: TIME(3) answers 3.
        Write((metadata.IsTimeType() || metadata.IsIntervalType()) ? metadata.GetPrecision() : metadata.GetScale(),
              out_value, out_length);
        return;
    case SQL_DESC_DISPLAY_SIZE:
    {
        const int64_t value = IsLengthKnown(column)
                                  ? static_cast<int64_t>(metadata.GetDisplaySize(column.GetColumnSize()))
                                  : SQL_NO_TOTAL;
        Write(value, out_value, out_length);
        return;
    }
    case SQL_DESC_UNSIGNED:
        Write(AsFlag(metadata.IsUnsigned()), out_value, out_length);
        return;
    case SQL_DESC_FIXED_PREC_SCALE:
        Write(AsFlag(metadata.IsFixedPrecScale()), out_value, out_length);
        return;
    case SQL_DESC_UPDATABLE:
        Write(CheckedCode(column.GetUpdatable(), SQL_ATTR_READWRITE_UNKNOWN, "SQL_DESC_UPDATABLE"), out_value,
              out_length);
        return;
    case SQL_DESC_AUTO_UNIQUE_VALUE:
        // Written as 32 bits, as is SQL_DESC_CASE_SENSITIVE, unlike the 16-bit flags above.
        Write(static_cast<int32_t>(AsFlag(column.IsAutoUnique())), out_value, out_length);
        return;
    case SQL_DESC_CASE_SENSITIVE:
        Write(static_cast<int32_t>(AsFlag(column.IsCaseSensitive())), out_value, out_length);
        return;
    case SQL_DESC_SEARCHABLE:
        Write(CheckedCode(column.GetSearchable(), SQL_SEARCHABLE, "SQL_DESC_SEARCHABLE"), out_value, out_length);
        return;
    case SQL_DESC_TYPE_NAME:
        writeText(metadata.GetTypeName());
        return;
    case SQL_DESC_TABLE_NAME:
        column.GetTableName(text);
        writeText(text);
        return;
    case SQL_DESC_SCHEMA_NAME:
        column.GetSchemaName(text);
        writeText(text);
        return;
    case SQL_DESC_CATALOG_NAME:
        column.GetCatalogName(text);
        writeText(text);
        return;
    case SQL_DESC_LABEL:
        column.GetLabel(text);
        writeText(text);
        return;
    case SQL_DESC_BASE_COLUMN_NAME:
        writeText(column.GetBaseName());
        return;
    case SQL_DESC_BASE_TABLE_NAME:
        writeText(column.GetBaseTableName());
        return;
    case SQL_DESC_LITERAL_PREFIX:
        writeText(metadata.GetLiteralPrefix());
        return;
    case SQL_DESC_LITERAL_SUFFIX:
        writeText(metadata.GetLiteralSuffix());
        return;
    case SQL_DESC_LOCAL_TYPE_NAME:
        writeText(metadata.GetLocalTypeName());
        return;
    case SQL_DESC_NUM_PREC_RADIX:
        Write(metadata.GetNumPrecRadix(), out_value, out_length);
        return;
    case SQL_DESC_TYPE:
        Write(DescriptorHelper::GetDescTypeFromConciseType(metadata.GetSqlType()), out_value, out_length);
        return;
    case SQL_DESC_LENGTH:
    {
        // Stays 0 when the length is unknown, where SQL_DESC_OCTET_LENGTH answers SQL_NO_TOTAL.
        // Exact numerics count digits, so DECIMAL(10,2) answers 10; other types answer the column
        // size.
        int64_t value = 0;
        if (IsLengthKnown(column))
        {
            value = metadata.IsExactNumericType() ? static_cast<int64_t>(metadata.GetPrecision())
                                                  : static_cast<int64_t>(column.GetColumnSize());
        }
        Write(value, out_value, out_length);
        return;
    }
    case SQL_DESC_PRECISION:
    {
        // A column size goes out only if it fits in 16 bits: VARCHAR(200) answers 200, while
        // VARCHAR(40000) answers 0 instead of a wrapped negative number. The same 0 stands for an
        // unknown length.
        int16_t value = 0;
        if (HasPrecision(metadata))
        {
            value = metadata.GetPrecision();
        }
        else if (IsLengthKnown(column) && (column.GetColumnSize() <= MAX_SMALLINT))
        {
            value = static_cast<int16_t>(column.GetColumnSize());
        }
        Write(value, out_value, out_length);
        return;
    }
    case SQL_DESC_DATETIME_INTERVAL_CODE:
        Write(DescriptorHelper::GetIntervalCodeFromConciseType(metadata.GetSqlType()), out_value, out_length);
        return;
    case SQL_DESC_NULLABLE:
        Write(CheckedCode(column.IsNullable(), SQL_NULLABLE_UNKNOWN, "SQL_DESC_NULLABLE"), out_value, out_length);
        return;
    case SQL_DESC_NAME:
        // An unnamed column answers with empty text and is not asked for a name.
        if (!column.IsUnnamed())
        {
            column.GetName(text);
        }
        writeText(text);
        return;
    case SQL_DESC_UNNAMED:
        Write(static_cast<int16_t>(column.IsUnnamed() ? SQL_UNNAMED : SQL_NAMED), out_value, out_length);
        return;
    case DESC_FIELD_DATA_SOURCE_TYPE:
        Write(static_cast<int16_t>(metadata.GetUserDataType()), out_value, out_length);
        return;
    case DESC_FIELD_VALUE_ENCODING:
        Write(static_cast<int32_t>(metadata.GetEncoding()), out_value, out_length);
        return;
    case DESC_FIELD_DATA_TYPE_VERSION:
        Write(metadata.GetDataTypeVersion(), out_value, out_length);
        return;
    default:
        // An internal error, since GetField and GetRecord pass only fields that have a case above.
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidDescFieldIdent")));
    }
}

// Serves fields a DSI driver attached to the column's metadata. The attribute carries its own
// type, which decides how it is written. Lengths in characters are not supported here, so
// in_lengthsInChars must be false.
void ImplRowDescriptor::GetCustomRecordField(Support::IWarningListener* in_listener, DSI::IColumn* in_column,
                                             int16_t in_field, void* out_value, int32_t in_bufferLength,
                                             int32_t* out_length, bool in_lengthsInChars) const
{
    TAVRO_ASSERT(!in_lengthsInChars);
    const Support::AttributeData* value = in_column->GetMetadata()->GetField(in_field);
    if (nullptr == value)
    {
        RaiseInvalidField();
    }
    Attributes::ExtractAttrData(in_listener, *value, in_bufferLength, out_value, out_length);
}

// Tries the groups in a fixed order: supported header fields, standard record fields, header
// fields that are refused, then custom fields. in_record has no meaning for header fields and is
// ignored for them.
void ImplRowDescriptor::GetField(Support::IWarningListener* in_listener, uint16_t in_record, int16_t in_field,
                                 void* out_value, int32_t in_bufferLength, int32_t* out_length,
                                 bool in_lengthsInChars) const
{
    HandleLockHolder lock(GetCriticalSection());
    if (IsSupportedHeaderField(in_field))
    {
        if (SQL_DESC_COUNT != in_field)
        {
            GetHeader().GetField(in_field, out_value, out_length);
            return;
        }
        // The count is the one header field here that depends on preparation. A prepared statement
        // without columns raises no data instead of answering 0.
        CheckPopulated();
        if (0 == GetHeader().GetCount())
        {
            TAVROTHROW(NoDataException(OdbcErrInvalidDescCount));
        }
        Write(GetHeader().GetCount(), out_value, nullptr);
        return;
    }
    if (IsStandardField(in_field))
    {
        CheckPopulated();
        if (0 == in_record)
        {
            // Record 0 is the bookmark column. With bookmarks off, or the attribute absent, the
            // index itself is invalid; with bookmarks on, the request is legitimate but not
            // supported, so another error is raised.
            const Support::AttributeData* bookmarks = m_statement.GetAttributes()->GetAttribute(SQL_ATTR_USE_BOOKMARKS);
            if ((nullptr == bookmarks) || (SQL_UB_OFF == bookmarks->GetUIntNativeValue()))
            {
                TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                          tavro_wstring(L"BookmarkColumnNotSupported")));
            }
            TAVROTHROW(ODBCInternalException(tavro_wstring(L"BookmarkColumnNotSupported")));
        }
        GetRecordField(in_listener, GetColumn(in_record), in_field, out_value, in_bufferLength, out_length,
                       in_lengthsInChars);
        return;
    }
    // Refused before the custom lookup, which would otherwise treat them as record fields and need
    // a valid in_record.
    if ((SQL_DESC_ARRAY_SIZE == in_field) || (SQL_DESC_BIND_OFFSET_PTR == in_field) || (SQL_DESC_BIND_TYPE == in_field))
    {
        RaiseInvalidField();
    }
    DSI::IColumn* column = GetColumn(in_record);
    const auto& custom = column->GetMetadata()->GetCustomFields();
    if (custom.end() == custom.find(in_field))
    {
        RaiseInvalidField();
    }
    GetCustomRecordField(in_listener, column, in_field, out_value, in_bufferLength, out_length, in_lengthsInChars);
}

// Only header fields can be written, so the record number and the length play no part. Any other
// field raises an error before the header is touched.
void ImplRowDescriptor::SetField(uint16_t /* in_record */, int16_t in_field, void* in_value, int32_t /* in_length */)
{
    HandleLockHolder lock(GetCriticalSection());
    if (!IsSupportedHeaderField(in_field))
    {
        TAVROTHROW(ODBCInternalException(OdbcErrDescFieldNotSupported));
    }
    GetHeader().SetField(in_field, in_value);
}

// Reads the common fields of one record under a single lock, so they all describe the same column.
// Each output pointer may be null, and its field is then skipped. Unlike GetField, record 0 is an
// invalid index here whatever the bookmark setting.
void ImplRowDescriptor::GetRecord(Support::IWarningListener* in_listener, uint16_t in_record, void* out_name,
                                  int16_t in_bufferLength, int16_t* out_nameLength, int16_t* out_type,
                                  int16_t* out_subType, int64_t* out_length, int16_t* out_precision, int16_t* out_scale,
                                  int16_t* out_nullable) const
{
    HandleLockHolder lock(GetCriticalSection());
    if (0 == in_record)
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                  tavro_wstring(L"BookmarkColumnNotSupported")));
    }
    CheckPopulated();
    DSI::IColumn* column = GetColumn(in_record);
    if ((nullptr != out_name) || (nullptr != out_nameLength))
    {
        // The name's buffer and length count characters, hence the true passed below.
        // GetRecordField reports an int32_t, so the length goes through a local before it is
        // narrowed to the caller's int16_t.
        int32_t nameLength = 0;
        GetRecordField(in_listener, column, SQL_DESC_NAME, out_name, in_bufferLength, &nameLength, true);
        if (nullptr != out_nameLength)
        {
            *out_nameLength = static_cast<int16_t>(nameLength);
        }
    }
    // Numeric fields only: the buffer length is 0 and no length is reported. What out_value points
    // to must have the width that GetRecordField writes for the field.
    const auto read = [&](int16_t in_field, void* out_value) {
        if (nullptr != out_value)
        {
            GetRecordField(in_listener, column, in_field, out_value, 0, nullptr, false);
        }
    };
    read(SQL_DESC_TYPE, out_type);
    read(SQL_DESC_DATETIME_INTERVAL_CODE, out_subType);
    read(SQL_DESC_OCTET_LENGTH, out_length);
    read(SQL_DESC_PRECISION, out_precision);
    read(SQL_DESC_SCALE, out_scale);
    read(SQL_DESC_NULLABLE, out_nullable);
}

// Refused whatever the arguments, because the records mirror the result's columns and take no
// bindings.
void ImplRowDescriptor::SetRecord(uint16_t, int16_t, int16_t, int64_t, int16_t, int16_t, void*, int64_t*, int64_t*)
{
    RaiseCannotModify();
}

// An implementation row descriptor can be the source of a copy but never its target.
void ImplRowDescriptor::CopyDesc(const Descriptor* /* in_source */)
{
    RaiseCannotModify();
}

} // namespace ODBC
} // namespace Tavro
