/*
 * Decides whether a value of one SQL type may be converted to another, from two constant tables.
 * One turns a type into its ODBC conversion bit, the other gives each group of source types a mask
 * of target bits, and a conversion is allowed when the target's bit is in the source's mask. Both
 * tables list the same types: one added to a single table would work on one side of a conversion
 * and throw on the other.
 */
#include "SQLEngine/DSIExtSupportedConversions.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <sqlext.h>

#include <initializer_list>

namespace Tavro {
namespace SQLEngine {

namespace {

// Every SQL type of the engine and its conversion bit, the one SQLGetInfo's
// conversion masks give the type.
struct TypeBit
{
    int16_t m_type;
    uint32_t m_bit;
};

// Several types share a bit: the ODBC 2 and 3 codes of a date, time or timestamp, and the
// intervals within each of two classes. A mask therefore cannot allow SQL_INTERVAL_YEAR and refuse
// SQL_INTERVAL_MONTH.
constexpr TypeBit TYPE_BITS[] = {
    {SQL_CHAR, SQL_CVT_CHAR},
    {SQL_NUMERIC, SQL_CVT_NUMERIC},
    {SQL_DECIMAL, SQL_CVT_DECIMAL},
    {SQL_INTEGER, SQL_CVT_INTEGER},
    {SQL_SMALLINT, SQL_CVT_SMALLINT},
    {SQL_FLOAT, SQL_CVT_FLOAT},
    {SQL_REAL, SQL_CVT_REAL},
    {SQL_DOUBLE, SQL_CVT_DOUBLE},
    {SQL_VARCHAR, SQL_CVT_VARCHAR},
    {SQL_LONGVARCHAR, SQL_CVT_LONGVARCHAR},
    {SQL_BINARY, SQL_CVT_BINARY},
    {SQL_VARBINARY, SQL_CVT_VARBINARY},
    {SQL_BIT, SQL_CVT_BIT},
    {SQL_TINYINT, SQL_CVT_TINYINT},
    {SQL_BIGINT, SQL_CVT_BIGINT},
    {SQL_DATE, SQL_CVT_DATE},
    {SQL_TYPE_DATE, SQL_CVT_DATE},
    {SQL_TIME, SQL_CVT_TIME},
    {SQL_TYPE_TIME, SQL_CVT_TIME},
    {SQL_TIMESTAMP, SQL_CVT_TIMESTAMP},
    {SQL_TYPE_TIMESTAMP, SQL_CVT_TIMESTAMP},
    {SQL_LONGVARBINARY, SQL_CVT_LONGVARBINARY},
    {SQL_INTERVAL_YEAR, SQL_CVT_INTERVAL_YEAR_MONTH},
    {SQL_INTERVAL_MONTH, SQL_CVT_INTERVAL_YEAR_MONTH},
    {SQL_INTERVAL_YEAR_TO_MONTH, SQL_CVT_INTERVAL_YEAR_MONTH},
    {SQL_INTERVAL_DAY, SQL_CVT_INTERVAL_DAY_TIME},
    {SQL_INTERVAL_HOUR, SQL_CVT_INTERVAL_DAY_TIME},
    {SQL_INTERVAL_MINUTE, SQL_CVT_INTERVAL_DAY_TIME},
    {SQL_INTERVAL_SECOND, SQL_CVT_INTERVAL_DAY_TIME},
    {SQL_INTERVAL_DAY_TO_HOUR, SQL_CVT_INTERVAL_DAY_TIME},
    {SQL_INTERVAL_DAY_TO_MINUTE, SQL_CVT_INTERVAL_DAY_TIME},
    {SQL_INTERVAL_DAY_TO_SECOND, SQL_CVT_INTERVAL_DAY_TIME},
    {SQL_INTERVAL_HOUR_TO_MINUTE, SQL_CVT_INTERVAL_DAY_TIME},
    {SQL_INTERVAL_HOUR_TO_SECOND, SQL_CVT_INTERVAL_DAY_TIME},
    {SQL_INTERVAL_MINUTE_TO_SECOND, SQL_CVT_INTERVAL_DAY_TIME},
    {SQL_WCHAR, SQL_CVT_WCHAR},
    {SQL_WLONGVARCHAR, SQL_CVT_WLONGVARCHAR},
    {SQL_WVARCHAR, SQL_CVT_WVARCHAR},
    {SQL_GUID, SQL_CVT_GUID},
};

// The targets each source type converts to, as a mask of conversion bits.
struct SourceMask
{
    // The list only refers to a backing array. As the struct is an aggregate, that array lives as
    // long as the table; a constructor taking the list would leave it dangling.
    std::initializer_list<int16_t> m_sources;
    uint32_t m_targets;
};

// The highest bit is SQL_CVT_GUID, 0x1000000, so 0x1FFFFFF allows every target. 0x1FBF3FF lacks
// 0x40C00, the bits of the three binary types.
const SourceMask SOURCE_MASKS[] = {
    {{SQL_CHAR, SQL_VARCHAR, SQL_WCHAR, SQL_WVARCHAR}, 0x1FFFFFF},
    {{SQL_LONGVARCHAR, SQL_WLONGVARCHAR}, 0x1FBF3FF},
    {{SQL_NUMERIC, SQL_DECIMAL}, 0xF863FF},
    {{SQL_INTEGER, SQL_SMALLINT, SQL_FLOAT, SQL_REAL, SQL_DOUBLE, SQL_TINYINT, SQL_BIGINT}, 0xF87FFF},
    {{SQL_BIT}, 0xE47FFF},
    {{SQL_DATE, SQL_TYPE_DATE}, 0xE28F01},
    {{SQL_TIME, SQL_TYPE_TIME}, 0xE30F01},
    {{SQL_TIMESTAMP, SQL_TYPE_TIMESTAMP}, 0xE38F01},
    {{SQL_INTERVAL_YEAR, SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR_TO_MONTH}, 0xE86F1F},
    {{SQL_INTERVAL_DAY, SQL_INTERVAL_HOUR, SQL_INTERVAL_MINUTE, SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_HOUR,
      SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND,
      SQL_INTERVAL_MINUTE_TO_SECOND},
     0xF06F1F},
    {{SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY}, 0xE40F01},
    {{SQL_GUID}, 0x1E00F01},
};

const SourceMask* FindSource(int16_t in_type)
{
    for (const SourceMask& mask : SOURCE_MASKS)
    {
        for (int16_t source : mask.m_sources)
        {
            if (source == in_type)
            {
                return &mask;
            }
        }
    }
    return nullptr;
}

// The caller passes its own __LINE__, so the error names the place that met the bad type and not
// this helper.
[[noreturn]] void ThrowInvalidSqlType(int16_t in_type, int in_line)
{
    const Support::tavro_wstring name = Support::SqlDataTypeUtilities().GetStringForSqlType(in_type);
    TAVROTHROW(Impl::MakeSqlError(SE_ERR_INVALID_SQL_TYPE, name, Support::Impl::SourceFileName(__FILE__),
                                  std::to_string(in_line)));
}

} // namespace

// For SQL_TYPE_DATE to SQL_TYPE_TIME, 0xE28F01 & 0x10000 is 0, so the answer is false; to
// SQL_TYPE_TIMESTAMP the bit 0x20000 is set, so it is true.
bool DSIExtSupportedConversions::IsSupportedConversion(int16_t in_sourceType, int16_t in_targetType)
{
    const SourceMask* source = FindSource(in_sourceType);
    if (nullptr == source)
    {
        // A type in no group still converts to itself, so this test has to come before the throw.
        if (in_sourceType == in_targetType)
        {
            return true;
        }
        ThrowInvalidSqlType(in_sourceType, __LINE__);
    }
    return 0 != (source->m_targets & SqlTypeToBitMask(in_targetType));
}

// An unlisted type throws; a result of 0 would read as an unsupported conversion in the caller's
// mask test.
uint32_t DSIExtSupportedConversions::SqlTypeToBitMask(int16_t in_sqlType)
{
    for (const TypeBit& entry : TYPE_BITS)
    {
        if (entry.m_type == in_sqlType)
        {
            return entry.m_bit;
        }
    }
    ThrowInvalidSqlType(in_sqlType, __LINE__);
}

} // namespace SQLEngine
} // namespace Tavro
