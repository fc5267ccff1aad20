// The stateless rules every descriptor kind and the column-attribute code
// share: how each descriptor field's value travels, the mapping between
// concise types and (verbose type, date-time/interval subcode), the ODBC 2/3
// adaptation of date-time types, which fields are strings and how a string
// field reaches the application's buffer; the names of the fields for trace
// and log lines; the message keys the descriptor units raise.
#pragma once

#include "Support/AttributeData.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class IWarningListener;
class SqlDataTypeUtilities;
} // namespace Support

namespace ODBC {

/// How a descriptor field's value travels through SQLGetDescField and
/// SQLSetDescField.
enum DescFieldType : int32_t
{
    DESC_FIELD_TYPE_POINTER = 0,    // the pointer itself
    DESC_FIELD_TYPE_STRING = 1,     // the application's character buffer
    DESC_FIELD_TYPE_INT16 = 2,      // SQLSMALLINT carried in the pointer
    DESC_FIELD_TYPE_UINT16 = 3,     // SQLUSMALLINT carried in the pointer
    DESC_FIELD_TYPE_INT32 = 4,      // SQLINTEGER carried in the pointer
    DESC_FIELD_TYPE_UINT32 = 5,     // SQLUINTEGER carried in the pointer
    DESC_FIELD_TYPE_INT_NATIVE = 6, // SQLLEN: the pointer's own bits
    DESC_FIELD_TYPE_UINT_NATIVE = 7 // SQLULEN: the pointer's own bits
};

/// The driver's own descriptor fields: the data source's type of the value
/// (named "SQL_DESC_DATA_SOURCE_TYPE" in traces), the encoding of a record's
/// character values, and the version of its type metadata.
constexpr int16_t DESC_FIELD_DATA_SOURCE_TYPE = 16385;
constexpr int16_t DESC_FIELD_VALUE_ENCODING = 16386;
constexpr int16_t DESC_FIELD_DATA_TYPE_VERSION = 16387;

/// "DescFieldNotSupported": a field the descriptor kind does not have.
extern const Support::tavro_wstring OdbcErrDescFieldNotSupported;
/// "InvalidOutputBuff": a field read without a buffer to read into.
extern const Support::tavro_wstring OdbcErrInvalidOutputBuff;
/// "InvalidDescCount": a record count the row descriptor cannot take.
extern const Support::tavro_wstring OdbcErrInvalidDescCount;

class DescriptorHelper
{
public:
    DescriptorHelper() = delete;

    /// The known fields by a fixed table; every other one (custom fields of
    /// the driver among them) as the driver's type utilities type it.
    static DescFieldType GetFieldType(int16_t in_field, const Support::SqlDataTypeUtilities& in_utilities);

    /// An attribute value type as a descriptor field type; a type descriptors
    /// cannot carry raises HY091 "InvalidDescFieldIdent".
    static DescFieldType MapToDescFieldType(Support::AttributeType in_type);

    /// 1, 2, 3 to SQL_TYPE_DATE, SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP; another
    /// subcode raises HY021 "InvalidDatetimeSubcodeIdent".
    static int16_t GetConciseTypeForDatetimeSubcode(int16_t in_subcode);

    /// 1 to 13 to SQL_INTERVAL_YEAR (101) to SQL_INTERVAL_MINUTE_TO_SECOND
    /// (113); another subcode raises HY021 "InvalidIntevalSubcodeIdent".
    static int16_t GetConciseTypeForIntervalSubcode(int16_t in_subcode);

    static bool IsDatetimeCode(int16_t in_code) { return in_code >= 1 && in_code <= 3; }
    static bool IsIntervalCode(int16_t in_code) { return in_code >= 1 && in_code <= 13; }

    /// The eleven name fields of ODBC 3; the ODBC 2 SQL_COLUMN_NAME and the
    /// driver's fields are not among them.
    static bool IsStringField(int16_t in_field);

    /// A string field into the application's buffer (code units of the
    /// driver manager's wide encoding): cut with a terminator, a cut posting
    /// 01004 to the listener, the full length (characters or bytes) into
    /// out_stringLength. Listener, buffer and length may be null.
    static void ExtractStringData(Support::IWarningListener* in_listener,
                                  const Support::tavro_wstring& in_text,
                                  int32_t in_bufferLength,
                                  void* out_value,
                                  int32_t* out_stringLength,
                                  bool in_lengthsInChars);

    /// SQL_DATETIME (9) for the date-time types of both versions,
    /// SQL_INTERVAL (10) for the intervals, every other type unchanged.
    static int16_t GetDescTypeFromConciseType(int16_t in_conciseType);

    /// The date-time or interval subcode of a concise type, 0 for the others.
    static int16_t GetIntervalCodeFromConciseType(int16_t in_conciseType);

    /// The date-time types as an application of the version knows them:
    /// ODBC 2 sees 9, 10, 11 where ODBC 3 (3 or 380) sees 91, 92, 93. Another
    /// version raises HY000 "GenErr1".
    static int16_t AdaptConciseTypeWithOdbcVersion(int16_t in_conciseType, uint32_t in_odbcVersion);

    /// The name of a descriptor field for trace and log lines ("SQL_DESC_COUNT"),
    /// null for an identifier without one.
    static const char* GetFieldName(int16_t in_field);
};

} // namespace ODBC
} // namespace Tavro
