// Helpers of the parameter conversion tests: every SQL type a parameter can
// go into as the ODBC code a column is made from, value images written field
// by field, and an application GUID whose text has one spelling.
#pragma once

#include "Support/TypedDataWrapper/TDWType.h"

#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace FerrowTest {

struct SqlColumnType
{
    int32_t tdw;
    int16_t code;
    bool isUnsigned;
};

// The SQL types in TDWType order, from TDW_SQL_CHAR to TDW_SQL_GUID.
const SqlColumnType SQL_COLUMN_TYPES[] = {
    {Tavro::Support::TDW_SQL_CHAR, SQL_CHAR, false},
    {Tavro::Support::TDW_SQL_VARCHAR, SQL_VARCHAR, false},
    {Tavro::Support::TDW_SQL_LONGVARCHAR, SQL_LONGVARCHAR, false},
    {Tavro::Support::TDW_SQL_WCHAR, SQL_WCHAR, false},
    {Tavro::Support::TDW_SQL_WVARCHAR, SQL_WVARCHAR, false},
    {Tavro::Support::TDW_SQL_WLONGVARCHAR, SQL_WLONGVARCHAR, false},
    {Tavro::Support::TDW_SQL_BIT, SQL_BIT, false},
    {Tavro::Support::TDW_SQL_BINARY, SQL_BINARY, false},
    {Tavro::Support::TDW_SQL_VARBINARY, SQL_VARBINARY, false},
    {Tavro::Support::TDW_SQL_LONGVARBINARY, SQL_LONGVARBINARY, false},
    {Tavro::Support::TDW_SQL_NUMERIC, SQL_NUMERIC, false},
    {Tavro::Support::TDW_SQL_DECIMAL, SQL_DECIMAL, false},
    {Tavro::Support::TDW_SQL_STINYINT, SQL_TINYINT, false},
    {Tavro::Support::TDW_SQL_UTINYINT, SQL_TINYINT, true},
    {Tavro::Support::TDW_SQL_SSMALLINT, SQL_SMALLINT, false},
    {Tavro::Support::TDW_SQL_USMALLINT, SQL_SMALLINT, true},
    {Tavro::Support::TDW_SQL_SINTEGER, SQL_INTEGER, false},
    {Tavro::Support::TDW_SQL_UINTEGER, SQL_INTEGER, true},
    {Tavro::Support::TDW_SQL_SBIGINT, SQL_BIGINT, false},
    {Tavro::Support::TDW_SQL_UBIGINT, SQL_BIGINT, true},
    {Tavro::Support::TDW_SQL_REAL, SQL_REAL, false},
    {Tavro::Support::TDW_SQL_FLOAT, SQL_FLOAT, false},
    {Tavro::Support::TDW_SQL_DOUBLE, SQL_DOUBLE, false},
    {Tavro::Support::TDW_SQL_TYPE_DATE, SQL_TYPE_DATE, false},
    {Tavro::Support::TDW_SQL_TYPE_TIME, SQL_TYPE_TIME, false},
    {Tavro::Support::TDW_SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, false},
    {Tavro::Support::TDW_SQL_INTERVAL_DAY, SQL_INTERVAL_DAY, false},
    {Tavro::Support::TDW_SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_HOUR, false},
    {Tavro::Support::TDW_SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_MINUTE, false},
    {Tavro::Support::TDW_SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_DAY_TO_SECOND, false},
    {Tavro::Support::TDW_SQL_INTERVAL_HOUR, SQL_INTERVAL_HOUR, false},
    {Tavro::Support::TDW_SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_MINUTE, false},
    {Tavro::Support::TDW_SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND, false},
    {Tavro::Support::TDW_SQL_INTERVAL_MINUTE, SQL_INTERVAL_MINUTE, false},
    {Tavro::Support::TDW_SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND, false},
    {Tavro::Support::TDW_SQL_INTERVAL_MONTH, SQL_INTERVAL_MONTH, false},
    {Tavro::Support::TDW_SQL_INTERVAL_SECOND, SQL_INTERVAL_SECOND, false},
    {Tavro::Support::TDW_SQL_INTERVAL_YEAR, SQL_INTERVAL_YEAR, false},
    {Tavro::Support::TDW_SQL_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_YEAR_TO_MONTH, false},
    {Tavro::Support::TDW_SQL_GUID, SQL_GUID, false},
};

static_assert(sizeof(SQL_COLUMN_TYPES) / sizeof(SqlColumnType) ==
                  Tavro::Support::TDW_SQL_GUID - Tavro::Support::TDW_SQL_CHAR + 1,
              "every SQL type once");

// A value image written field by field at its offsets.
class Image
{
public:
    explicit Image(size_t in_length) : m_bytes(in_length, 0) {}

    template <class T>
    Image& Put(size_t in_offset, T in_value)
    {
        std::memcpy(m_bytes.data() + in_offset, &in_value, sizeof(T));
        return *this;
    }

    std::vector<unsigned char> m_bytes;
};

// The text of SampleCGuid: decimal digits only, so it has one spelling.
constexpr char SAMPLE_GUID_TEXT[] = "12345678-9012-3456-7890-123456789012";

// An application's SQLGUID of SAMPLE_GUID_TEXT.
inline std::vector<unsigned char> SampleCGuid()
{
    Image image(16);
    image.Put<uint32_t>(0, 0x12345678).Put<uint16_t>(4, 0x9012).Put<uint16_t>(6, 0x3456);
    const unsigned char tail[8] = {0x78, 0x90, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12};
    std::memcpy(image.m_bytes.data() + 8, tail, sizeof(tail));
    return image.m_bytes;
}

} // namespace FerrowTest
