// The statement functions that describe result columns and parameters. They
// answer from the implementation descriptors: columns from the IRD, which
// reads the current columns live, parameters from the IPD's records as the
// statement was prepared. What is decided here is which field answers which
// output and how values are widened.
#include "ODBC/StatementState.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IConnection.h"
#include "ODBC/Connection.h"
#include "ODBC/DescriptorHelper.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <cstdint>

namespace Tavro {
namespace ODBC {

using Support::ErrorException;
using Support::tavro_wstring;

namespace {

const char* const STATE_CLASS = "StatementState";

/// What every numeric column attribute reports as its string length: the
/// size of the numeric output.
constexpr int32_t NUMERIC_ATTRIBUTE_LENGTH = 8;

/// The largest string length a 16-bit length output carries.
constexpr int32_t MAX_REPORTED_STRING_LENGTH = 0x7FFF;

[[noreturn]] void RaiseInvalidDescriptorIndex()
{
    TAVROTHROW(
        ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR, tavro_wstring(L"InvalidDescIndex")));
}

// The refusal names the field the application asked for.
[[noreturn]] void RaiseInvalidFieldIdentifier(const wchar_t* in_key, uint16_t in_field)
{
    TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR, tavro_wstring(in_key),
                              std::vector<tavro_wstring>{Support::NumberConverter::ConvertUInt16ToWString(in_field)}));
}

// The row descriptor's refusal of a field it does not hold, which names no
// field.
bool IsUnheldField(const ErrorException& in_error)
{
    return (Support::DIAG_INVALID_DSCPTR_FIELD_IDENT == in_error.GetStateKey()) &&
           (tavro_wstring(L"InvalidDescFieldIdent") == in_error.GetLocalizableDiagnostic().GetMessageKey());
}

/// Column attributes that describe descriptors or buffers, not columns.
bool IsRefusedColumnAttribute(uint16_t in_field)
{
    switch (in_field)
    {
    case SQL_DESC_ARRAY_STATUS_PTR:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    case SQL_DESC_ROWS_PROCESSED_PTR:
    case SQL_DESC_DATETIME_INTERVAL_CODE:
    case SQL_DESC_ALLOC_TYPE:
        return true;
    default:
        return false;
    }
}

bool IsTimeWithFraction(int16_t in_conciseType)
{
    return (SQL_TIME == in_conciseType) || (SQL_TIMESTAMP == in_conciseType) || (SQL_TYPE_TIME == in_conciseType) ||
           (SQL_TYPE_TIMESTAMP == in_conciseType);
}

/// One field of a descriptor record read as a value of type T.
template <class T>
T ReadField(const Descriptor& in_descriptor, Support::IWarningListener* in_listener, uint16_t in_record,
            int16_t in_field)
{
    T value = 0;
    in_descriptor.GetField(in_listener, in_record, in_field, &value, sizeof(T), nullptr, false);
    return value;
}

/// The size an approximate number reports: its digits of precision, 0 when
/// unknown.
uint64_t SizeFromPrecision(int16_t in_precision)
{
    return (SQL_NO_TOTAL == in_precision) ? 0 : static_cast<uint64_t>(static_cast<int64_t>(in_precision));
}

} // namespace

const Support::SqlDataTypeUtilities& StatementState::GetSqlDataTypeUtilities() const
{
    return *m_statement->GetParentConnection()->GetDSIConnection()->GetSqlDataTypeUtilities();
}

bool StatementState::ReportsPrecisionAsSize(int16_t in_conciseType) const
{
    // By default an approximate numeric type reports its digits of
    // precision; a driver may ask for its length instead.
    return GetSqlDataTypeUtilities().IsApproximateNumericType(in_conciseType) &&
           (1 == m_statement->GetParentConnection()->GetDriverPropertyAsUInt32(
                     DSI::DSI_DRIVER_APPROX_NUMERIC_DIGITS_FROM_PRECISION));
}

void StatementState::ReadSize(const Descriptor& in_descriptor, Support::IWarningListener* in_listener,
                              uint16_t in_record, int16_t in_conciseType, uint64_t* out_size) const
{
    if (!ReportsPrecisionAsSize(in_conciseType))
    {
        in_descriptor.GetField(in_listener, in_record, SQL_DESC_LENGTH, out_size, sizeof(uint64_t), nullptr, false);
        return;
    }
    *out_size = SizeFromPrecision(ReadField<int16_t>(in_descriptor, in_listener, in_record, SQL_DESC_PRECISION));
}

void StatementState::SQLDescribeColW(uint16_t in_column, void* out_name, int16_t in_bufferLength,
                                     int16_t* out_nameLength, int16_t* out_dataType, uint64_t* out_columnSize,
                                     int16_t* out_decimalDigits, int16_t* out_nullable)
{
    LogEntry(STATE_CLASS, "SQLDescribeColW");
    ImplRowDescriptor& ird = *m_statement->GetIRD();
    HandleLockHolder lock(ird.GetCriticalSection());
    if (!ird.HasRecord(in_column))
    {
        RaiseInvalidDescriptorIndex();
    }
    Support::IWarningListener* listener = &m_statement->GetDiagManager();
    if ((nullptr != out_name) || (nullptr != out_nameLength))
    {
        // A longer name is cut by the descriptor, which posts the warning.
        int32_t nameLength = 0;
        ird.GetField(listener, in_column, SQL_DESC_NAME, out_name, in_bufferLength, &nameLength, true);
        if (nullptr != out_nameLength)
        {
            *out_nameLength = static_cast<int16_t>(nameLength);
        }
    }
    const int16_t conciseType = ReadField<int16_t>(ird, listener, in_column, SQL_DESC_CONCISE_TYPE);
    if (nullptr != out_dataType)
    {
        *out_dataType = conciseType;
    }
    if (nullptr != out_columnSize)
    {
        ReadSize(ird, listener, in_column, conciseType, out_columnSize);
    }
    if (nullptr != out_decimalDigits)
    {
        const int16_t digitsField = IsTimeWithFraction(conciseType) ? SQL_DESC_PRECISION : SQL_DESC_SCALE;
        ird.GetField(listener, in_column, digitsField, out_decimalDigits, sizeof(int16_t), nullptr, false);
    }
    if (nullptr != out_nullable)
    {
        ird.GetField(listener, in_column, SQL_DESC_NULLABLE, out_nullable, sizeof(int16_t), nullptr, false);
    }
}

TransitionResult StatementState::DoColAttributeAllFields(uint16_t in_column, uint16_t in_field,
                                                         void* out_characterAttribute, int16_t in_bufferLength,
                                                         int16_t* out_stringLength, int64_t* out_numericAttribute)
{
    ImplRowDescriptor& ird = *m_statement->GetIRD();
    HandleLockHolder lock(ird.GetCriticalSection());
    if (IsRefusedColumnAttribute(in_field))
    {
        RaiseInvalidFieldIdentifier(L"InvalidColAttrFieldIdent", in_field);
    }
    Support::IWarningListener* listener = &m_statement->GetDiagManager();
    int32_t stringLength = NUMERIC_ATTRIBUTE_LENGTH;
    try
    {
        const int16_t field = SubstituteColumnAttribute(ird, in_column, in_field, nullptr != out_numericAttribute);
        switch (DescriptorHelper::GetFieldType(field, GetSqlDataTypeUtilities()))
        {
        case DESC_FIELD_TYPE_STRING:
            ird.GetField(listener, in_column, field, out_characterAttribute, in_bufferLength, &stringLength, false);
            break;
        case DESC_FIELD_TYPE_INT16:
            ReadNumericAttribute<int16_t>(ird, in_column, field, out_numericAttribute);
            break;
        case DESC_FIELD_TYPE_UINT16:
            ReadNumericAttribute<uint16_t>(ird, in_column, field, out_numericAttribute);
            break;
        case DESC_FIELD_TYPE_INT32:
            ReadNumericAttribute<int32_t>(ird, in_column, field, out_numericAttribute);
            break;
        case DESC_FIELD_TYPE_UINT32:
            ReadNumericAttribute<uint32_t>(ird, in_column, field, out_numericAttribute);
            break;
        case DESC_FIELD_TYPE_INT_NATIVE:
            // The descriptor ignores a null output itself.
            ird.GetField(listener, in_column, field, out_numericAttribute, sizeof(int64_t), nullptr, false);
            break;
        case DESC_FIELD_TYPE_UINT_NATIVE:
            if (nullptr != out_numericAttribute)
            {
                ird.GetField(listener, in_column, field, out_numericAttribute, sizeof(int64_t), nullptr, false);
            }
            break;
        default:
            // A pointer: the field of a buffer, not of a column.
            RaiseInvalidFieldIdentifier(L"InvalidColAttrFieldIdent", in_field);
        }
    }
    catch (NoDataException&)
    {
        if (SQL_DESC_COUNT != in_field)
        {
            RaiseInvalidDescriptorIndex();
        }
        // A result without columns has a count, zero, though the row
        // descriptor answers no data for it.
        if (nullptr != out_numericAttribute)
        {
            *out_numericAttribute = 0;
        }
    }
    catch (ErrorException& e)
    {
        if (!IsUnheldField(e))
        {
            throw;
        }
        // Named by the number the application gave.
        RaiseInvalidFieldIdentifier(L"UnknownColAttrField", in_field);
    }
    if (nullptr != out_stringLength)
    {
        *out_stringLength = static_cast<int16_t>(CapStringLength(stringLength));
    }
    return Stay(SQL_SUCCESS);
}

int16_t StatementState::SubstituteColumnAttribute(const ImplRowDescriptor& in_ird, uint16_t in_column,
                                                  uint16_t in_field, bool in_hasNumericOutput) const
{
    const int16_t field = static_cast<int16_t>(in_field);
    if (!in_hasNumericOutput || ((SQL_DESC_OCTET_LENGTH != field) && (SQL_DESC_LENGTH != field)))
    {
        return field;
    }
    const int16_t conciseType =
        ReadField<int16_t>(in_ird, &m_statement->GetDiagManager(), in_column, SQL_DESC_CONCISE_TYPE);
    const Support::SqlDataTypeUtilities& utilities = GetSqlDataTypeUtilities();
    // Applications size buffers for exact numbers by the characters they
    // print, and know floating point columns by their digits.
    if ((SQL_DESC_OCTET_LENGTH == field) && utilities.IsExactNumericType(conciseType))
    {
        return SQL_DESC_DISPLAY_SIZE;
    }
    if ((SQL_DESC_LENGTH == field) && utilities.IsApproximateNumericType(conciseType))
    {
        return SQL_DESC_PRECISION;
    }
    return field;
}

template <class T>
void StatementState::ReadNumericAttribute(const ImplRowDescriptor& in_ird, uint16_t in_column, int16_t in_field,
                                          int64_t* out_numericAttribute) const
{
    if (nullptr != out_numericAttribute)
    {
        *out_numericAttribute =
            static_cast<int64_t>(ReadField<T>(in_ird, &m_statement->GetDiagManager(), in_column, in_field));
    }
}

int32_t StatementState::CapStringLength(int32_t in_length) const
{
    if (in_length <= MAX_REPORTED_STRING_LENGTH)
    {
        return in_length;
    }
    try
    {
        TAVRO_TRACE(2, "Output string length truncated from %d to %d", in_length, MAX_REPORTED_STRING_LENGTH);
        Support::ILogger* log = m_statement->GetLog();
        if ((nullptr != log) && (log->GetLogLevel() >= Support::LOG_WARNING))
        {
            log->LogWarning("Tavro::ODBC", STATE_CLASS, "DoColAttributeAllFields",
                            "Output string length truncated from %d to %d", in_length, MAX_REPORTED_STRING_LENGTH);
        }
    }
    catch (...)
    {
        LogCurrentException(STATE_CLASS, "DoColAttributeAllFields");
    }
    return MAX_REPORTED_STRING_LENGTH;
}

void StatementState::DoDescribeParam(uint16_t in_number, int16_t* out_dataType, uint64_t* out_parameterSize,
                                     int16_t* out_decimalDigits, int16_t* out_nullable)
{
    // The statement lock of the entry frame guards the IPD, which only this
    // statement uses. A marker is described as the statement was prepared
    // (the column or the expression it stands for), as SQLDescribeCol
    // describes a column, whatever the application bound since: a client
    // that binds by the description after an execution must not get its own
    // earlier binding back.
    const ImplParamDescriptor& ipd = *m_statement->GetIPD();
    auto read = [&](int16_t in_field, auto& out_value) {
        ipd.GetDescribedField(in_number, in_field, &out_value, static_cast<int32_t>(sizeof(out_value)));
    };
    int16_t conciseType = 0;
    read(SQL_DESC_CONCISE_TYPE, conciseType);
    if (nullptr != out_nullable)
    {
        read(SQL_DESC_NULLABLE, *out_nullable);
    }
    if (nullptr != out_dataType)
    {
        *out_dataType = conciseType;
    }
    if (nullptr != out_parameterSize)
    {
        if (ReportsPrecisionAsSize(conciseType))
        {
            int16_t precision = 0;
            read(SQL_DESC_PRECISION, precision);
            *out_parameterSize = SizeFromPrecision(precision);
        }
        else
        {
            read(SQL_DESC_LENGTH, *out_parameterSize);
        }
    }
    if (nullptr == out_decimalDigits)
    {
        return;
    }
    const Support::SqlDataTypeUtilities& utilities = GetSqlDataTypeUtilities();
    *out_decimalDigits = 0;
    if (utilities.IsTimeType(conciseType) || IsIntervalWithSeconds(conciseType))
    {
        read(SQL_DESC_PRECISION, *out_decimalDigits);
    }
    else if (utilities.IsExactNumericType(conciseType))
    {
        read(SQL_DESC_SCALE, *out_decimalDigits);
    }
}

} // namespace ODBC
} // namespace Tavro
