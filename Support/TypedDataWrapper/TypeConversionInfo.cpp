/*
 * Translates between the ODBC type codes an application passes and the driver's TDWType values,
 * and answers which types are supported, what they are called and which pairs convert. The
 * constructor fills two arrays, one for SQL codes and one for C codes, indexed by the code minus
 * C_TYPE_MIN; a slot left at TDW_SQL_NOTYPE means the code has no type. Queries check a code
 * against the array bounds before they read its slot, and the conversion queries then ask the
 * converter factory about the resulting pair. Utilities and factory come from the object when it
 * was given them, otherwise from process-wide singletons.
 */
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

namespace Tavro {
namespace Support {
namespace {

// One row of a code table. Several codes may share a type, as SQL_DATE and SQL_TYPE_DATE do, but
// if one code stood in two rows of the same table the later row would win.
struct CodeMapping
{
    int16_t code;
    TDWType type;
};

// The SQL type codes of the ODBC tables. The integer codes map to their
// signed variant, TINYINT included: the servers this driver speaks to hold
// -128 to 127 in a TINYINT, and SQL_C_TINYINT is a signed char. A value's
// metadata still decides which variant it gets.
const CodeMapping SQL_CODES[] = {
    {SQL_CHAR, TDW_SQL_CHAR},
    {SQL_VARCHAR, TDW_SQL_VARCHAR},
    {SQL_LONGVARCHAR, TDW_SQL_LONGVARCHAR},
    {SQL_WCHAR, TDW_SQL_WCHAR},
    {SQL_WVARCHAR, TDW_SQL_WVARCHAR},
    {SQL_WLONGVARCHAR, TDW_SQL_WLONGVARCHAR},
    {SQL_BIT, TDW_SQL_BIT},
    {SQL_BINARY, TDW_SQL_BINARY},
    {SQL_VARBINARY, TDW_SQL_VARBINARY},
    {SQL_LONGVARBINARY, TDW_SQL_LONGVARBINARY},
    {SQL_NUMERIC, TDW_SQL_NUMERIC},
    {SQL_DECIMAL, TDW_SQL_DECIMAL},
    {SQL_TINYINT, TDW_SQL_STINYINT},
    {SQL_SMALLINT, TDW_SQL_SSMALLINT},
    {SQL_INTEGER, TDW_SQL_SINTEGER},
    {SQL_BIGINT, TDW_SQL_SBIGINT},
    {SQL_REAL, TDW_SQL_REAL},
    {SQL_FLOAT, TDW_SQL_FLOAT},
    {SQL_DOUBLE, TDW_SQL_DOUBLE},
    {SQL_DATE, TDW_SQL_TYPE_DATE},
    {SQL_TYPE_DATE, TDW_SQL_TYPE_DATE},
    {SQL_TIME, TDW_SQL_TYPE_TIME},
    {SQL_TYPE_TIME, TDW_SQL_TYPE_TIME},
    {SQL_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP},
    {SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP},
    {SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR},
    {SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_MONTH},
    {SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY},
    {SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR},
    {SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE},
    {SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND},
    {SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH},
    {SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR},
    {SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE},
    {SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND},
    {SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE},
    {SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND},
    {SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND},
    {SQL_GUID, TDW_SQL_GUID},
};

// The C type codes of the ODBC tables. SQL_C_TINYINT, SQL_C_SHORT and
// SQL_C_LONG are the signed types.
const CodeMapping C_CODES[] = {
    {SQL_C_CHAR, TDW_C_CHAR},
    {SQL_C_WCHAR, TDW_C_WCHAR},
    {SQL_C_BIT, TDW_C_BIT},
    {SQL_C_BINARY, TDW_C_BINARY},
    {SQL_C_NUMERIC, TDW_C_NUMERIC},
    {SQL_C_STINYINT, TDW_C_STINYINT},
    {SQL_C_TINYINT, TDW_C_STINYINT},
    {SQL_C_UTINYINT, TDW_C_UTINYINT},
    {SQL_C_SSHORT, TDW_C_SSHORT},
    {SQL_C_SHORT, TDW_C_SSHORT},
    {SQL_C_USHORT, TDW_C_USHORT},
    {SQL_C_SLONG, TDW_C_SLONG},
    {SQL_C_LONG, TDW_C_SLONG},
    {SQL_C_ULONG, TDW_C_ULONG},
    {SQL_C_SBIGINT, TDW_C_SBIGINT},
    {SQL_C_UBIGINT, TDW_C_UBIGINT},
    {SQL_C_FLOAT, TDW_C_FLOAT},
    {SQL_C_DOUBLE, TDW_C_DOUBLE},
    {SQL_C_DATE, TDW_C_TYPE_DATE},
    {SQL_C_TYPE_DATE, TDW_C_TYPE_DATE},
    {SQL_C_TIME, TDW_C_TYPE_TIME},
    {SQL_C_TYPE_TIME, TDW_C_TYPE_TIME},
    {SQL_C_TIMESTAMP, TDW_C_TYPE_TIMESTAMP},
    {SQL_C_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP},
    {SQL_C_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR},
    {SQL_C_INTERVAL_MONTH, TDW_C_INTERVAL_MONTH},
    {SQL_C_INTERVAL_DAY, TDW_C_INTERVAL_DAY},
    {SQL_C_INTERVAL_HOUR, TDW_C_INTERVAL_HOUR},
    {SQL_C_INTERVAL_MINUTE, TDW_C_INTERVAL_MINUTE},
    {SQL_C_INTERVAL_SECOND, TDW_C_INTERVAL_SECOND},
    {SQL_C_INTERVAL_YEAR_TO_MONTH, TDW_C_INTERVAL_YEAR_TO_MONTH},
    {SQL_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_HOUR},
    {SQL_C_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_MINUTE},
    {SQL_C_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_DAY_TO_SECOND},
    {SQL_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_MINUTE},
    {SQL_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_HOUR_TO_SECOND},
    {SQL_C_INTERVAL_MINUTE_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND},
    {SQL_C_GUID, TDW_C_GUID},
    {SQL_C_DEFAULT, TDW_C_DEFAULT},
};

// The ODBC names of the SQL types 39 to 78, in TDWType order.
const tavro_wstring* const SQL_TYPE_NAMES[] = {
    &TN_CHAR,
    &TN_VARCHAR,
    &TN_LONGVARCHAR,
    &TN_WCHAR,
    &TN_WVARCHAR,
    &TN_WLONGVARCHAR,
    &TN_BIT,
    &TN_BINARY,
    &TN_VARBINARY,
    &TN_LONGVARBINARY,
    &TN_NUMERIC,
    &TN_DECIMAL,
    &TN_TINYINT,
    &TN_TINYINT,
    &TN_SMALLINT,
    &TN_SMALLINT,
    &TN_INTEGER,
    &TN_INTEGER,
    &TN_BIGINT,
    &TN_BIGINT,
    &TN_REAL,
    &TN_FLOAT,
    &TN_DOUBLE,
    &TN_TYPE_DATE,
    &TN_TYPE_TIME,
    &TN_TYPE_TIMESTAMP,
    &TN_INTERVAL_DAY,
    &TN_INTERVAL_DAY_TO_HOUR,
    &TN_INTERVAL_DAY_TO_MINUTE,
    &TN_INTERVAL_DAY_TO_SECOND,
    &TN_INTERVAL_HOUR,
    &TN_INTERVAL_HOUR_TO_MINUTE,
    &TN_INTERVAL_HOUR_TO_SECOND,
    &TN_INTERVAL_MINUTE,
    &TN_INTERVAL_MINUTE_TO_SECOND,
    &TN_INTERVAL_MONTH,
    &TN_INTERVAL_SECOND,
    &TN_INTERVAL_YEAR,
    &TN_INTERVAL_YEAR_TO_MONTH,
    &TN_GUID,
};
// Checks the count only (78 - 39 + 1 = 40 names), not the order: two swapped names would still
// compile and give wrong answers.
static_assert(sizeof(SQL_TYPE_NAMES) / sizeof(SQL_TYPE_NAMES[0]) == TDW_SQL_GUID - TDW_SQL_CHAR + 1,
              "one name per standard SQL type");

// Driver-defined C types start here.
constexpr int32_t DRIVER_C_TYPE_BASE = SQL_DRIVER_C_TYPE_BASE;

} // namespace

// Built during static initialization, which works because the constructor reads only constant
// tables and leaves the singletons alone until a query needs them.
TypeConversionInfo TypeConversionInfo::s_instance;

TypeConversionInfo::TypeConversionInfo() : TypeConversionInfo(nullptr, nullptr, nullptr) {}

// Any of the three pointers may be null; the getters below then fall back to the matching
// singleton. The pointers are stored as given and this file does not delete them.
TypeConversionInfo::TypeConversionInfo(SqlCDataTypeUtilities* in_cDataTypeUtilities,
                                       SqlDataTypeUtilities* in_sqlDataTypeUtilities,
                                       SqlConverterFactory* in_converterFactory)
    : m_cDataTypeUtilities(in_cDataTypeUtilities),
      m_sqlDataTypeUtilities(in_sqlDataTypeUtilities),
      m_converterFactory(in_converterFactory)
{
    // Every slot has to be marked empty before the tables are applied, since the queries take any
    // other value for a real type.
    for (int32_t i = 0; i < CODE_COUNT; ++i)
    {
        m_sqlToTDWMap[i] = TDW_SQL_NOTYPE;
        m_cToTDWMap[i] = TDW_SQL_NOTYPE;
    }
    // The code is shifted because ODBC codes can be negative: SQL_GUID is -11 and lands at index
    // -11 - C_TYPE_MIN. A code added to the table must lie between C_TYPE_MIN and CODE_MAX, as no
    // bound is checked here.
    for (const CodeMapping& mapping : SQL_CODES)
    {
        m_sqlToTDWMap[mapping.code - C_TYPE_MIN] = mapping.type;
    }
    // C codes need an array of their own because the same number can mean a type on both sides: 4
    // is SQL_INTEGER, a TDW_SQL_SINTEGER, and also SQL_C_LONG, a TDW_C_SLONG.
    for (const CodeMapping& mapping : C_CODES)
    {
        m_cToTDWMap[mapping.code - C_TYPE_MIN] = mapping.type;
    }
}

// Guards the array lookups in the conversion queries. True means only that the index is in range;
// the slot may still hold TDW_SQL_NOTYPE, as it does for code 0.
bool TypeConversionInfo::InCodeTables(int32_t in_code)
{
    return in_code >= C_TYPE_MIN && in_code <= CODE_MAX;
}

// Splits the codes into ranges, and the order of the tests keeps the final array index in bounds.
bool TypeConversionInfo::IsSupportedSQLType(int16_t in_sqlType) const
{
    // Codes below SQL_GUID (-11), such as -28 for SQL_C_UTINYINT, are within the arrays but are no
    // SQL types of the tables, so the utilities decide on them just as they do for driver types.
    if (in_sqlType < SQL_GUID || in_sqlType >= DRIVER_C_TYPE_BASE)
    {
        return GetSqlUtilities().IsSupportedCustomType(in_sqlType);
    }
    if (in_sqlType > CODE_MAX)
    {
        // Codes between the ODBC tables and the driver range belong to the
        // process, whatever utilities this object was given.
        return SingletonWrapperT<SqlDataTypeUtilities>::GetInstance()->IsSupportedCustomType(in_sqlType);
    }
    return TDW_SQL_NOTYPE != m_sqlToTDWMap[in_sqlType - C_TYPE_MIN];
}

bool TypeConversionInfo::IsSupportedCType(int16_t in_cType) const
{
    // Driver types are tested first because they lie above the arrays and would otherwise be
    // refused by the bounds check.
    if (in_cType >= DRIVER_C_TYPE_BASE)
    {
        return GetCUtilities().IsSupportedCustomType(in_cType);
    }
    if (!InCodeTables(in_cType))
    {
        return false;
    }
    return TDW_SQL_NOTYPE != m_cToTDWMap[in_cType - C_TYPE_MIN];
}

bool TypeConversionInfo::IsSqlType(TDWType in_type)
{
    return IsSqlTDWType(in_type);
}

// Looks the default up in the type's description. C types, values past the end of the enumeration
// and TDW_SQL_NOTYPE raise an invalid-argument error instead of reaching the description lookup.
TDWType TypeConversionInfo::GetCDefaultType(TDWType in_sqlType)
{
    if (!IsSqlTDWType(in_sqlType) || in_sqlType >= TDW_TYPE_COUNT || TDW_SQL_NOTYPE == in_sqlType)
    {
        TAVROTHROW_INVALID_ARG_PARAM(L"in_srcTDWType");
    }
    return GetTDWTypeDescription(in_sqlType).m_defaultCType;
}

int16_t TypeConversionInfo::GetSqlTypeForTDWType(TDWType in_type)
{
    // TDW_SQL_NOTYPE itself passes this test and is answered from its description; only values
    // outside 0 to TDW_SQL_NOTYPE give 0.
    if (in_type < 0 || in_type > TDW_SQL_NOTYPE)
    {
        return 0;
    }
    return GetTDWTypeDescription(in_type).m_odbcCode;
}

// Picks the source of the name by range: the description for C types, SQL_TYPE_NAMES for standard
// SQL types, and the utilities for custom types, whose names depend on the code held in the
// metadata.
tavro_wstring TypeConversionInfo::GetNameStringForTypeMetadata(const TypeMetadata* in_metadata) const
{
    TAVRO_ASSERT(in_metadata);
    const TDWType type = in_metadata->GetTDWType();
    if (type >= 0 && type <= TDW_C_XML)
    {
        return tavro_wstring(GetTDWTypeDescription(type).m_name);
    }
    if (TDW_C_CUSTOM == type)
    {
        // The base class does not carry the ODBC code, so the metadata has to be the C variant
        // here; the cast gives null for any other class.
        const SqlCTypeMetadata* cMetadata = dynamic_cast<const SqlCTypeMetadata*>(in_metadata);
        TAVRO_ASSERT(cMetadata);
        return GetCUtilities().GetStringForCType(cMetadata->GetSqlCType());
    }
    if (type >= TDW_SQL_CHAR && type <= TDW_SQL_GUID)
    {
        // The table starts at TDW_SQL_CHAR (39), so TDW_SQL_BIT, the seventh SQL type with value
        // 45, reads index 6.
        return *SQL_TYPE_NAMES[type - TDW_SQL_CHAR];
    }
    if (TDW_SQL_NOTYPE == type || TDW_SQL_CUSTOM == type)
    {
        const SqlTypeMetadata* sqlMetadata = dynamic_cast<const SqlTypeMetadata*>(in_metadata);
        TAVRO_ASSERT(sqlMetadata);
        if (TDW_SQL_CUSTOM == type)
        {
            return GetSqlUtilities().GetStringForSqlType(sqlMetadata->GetSqlType());
        }
        // An untyped value with a nonzero user data type is shown under the type name its metadata
        // holds; with 0 it gets the fixed name.
        return (0 != sqlMetadata->GetUserDataType()) ? sqlMetadata->GetTypeName() : tavro_wstring(L"SQL_NOTYPE");
    }
    return TN_UNKNOWN;
}

// Asks for a builder in each direction because the caller may pass an SQL or a C type on either
// side. One match is enough. Both types must be below TDW_SQL_NOTYPE, so callers have to sort out
// empty slots first.
bool TypeConversionInfo::CanConvert(TDWType in_sourceType, TDWType in_targetType) const
{
    TAVRO_ASSERT(in_sourceType >= 0 && in_sourceType < TDW_SQL_NOTYPE);
    TAVRO_ASSERT(in_targetType >= 0 && in_targetType < TDW_SQL_NOTYPE);
    const SqlConverterFactory& factory = GetConverterFactory();
    return factory.HasSqlToCBuilder(in_sourceType, in_targetType) ||
           factory.HasCToSqlBuilder(in_sourceType, in_targetType) ||
           factory.HasSqlToSqlBuilder(in_sourceType, in_targetType);
}

// Answers true without a lookup for SQL_C_DEFAULT and for a source code outside the arrays. A
// source inside the arrays but without a type, such as 0, raises an error rather than returning
// false.
bool TypeConversionInfo::CanConvertSqlToC(int16_t in_sqlType, int16_t in_cType) const
{
    if (SQL_C_DEFAULT == in_cType || !InCodeTables(in_sqlType))
    {
        return true;
    }
    const TDWType sqlType = m_sqlToTDWMap[in_sqlType - C_TYPE_MIN];
    if (TDW_SQL_NOTYPE == sqlType)
    {
        ThrowSqlTypeNotFound(in_sqlType);
    }
    // The C code comes from the application: one outside every table simply
    // does not convert.
    if (!InCodeTables(in_cType) && in_cType < DRIVER_C_TYPE_BASE)
    {
        return false;
    }
    // The driver range must be tested first: the short circuit keeps a code such as 0x4000 from
    // being used as an array index. The factory is given the raw C code, since the TDWType alone
    // does not tell custom types apart.
    if (in_cType >= DRIVER_C_TYPE_BASE || TDW_C_CUSTOM == m_cToTDWMap[in_cType - C_TYPE_MIN])
    {
        return GetConverterFactory().CanConvertSqlToCustomCType(sqlType, in_cType);
    }
    const TDWType cType = m_cToTDWMap[in_cType - C_TYPE_MIN];
    if (TDW_SQL_NOTYPE == cType)
    {
        ThrowCTypeNotFound(in_cType);
    }
    return CanConvert(sqlType, cType);
}

// Mirrors CanConvertSqlToC with the C code as the source: a source outside the arrays counts as
// convertible, and an empty slot on either side raises an error.
bool TypeConversionInfo::CanConvertCToSql(int16_t in_cType, int16_t in_sqlType) const
{
    if (SQL_C_DEFAULT == in_cType || !InCodeTables(in_cType))
    {
        return true;
    }
    const TDWType cType = m_cToTDWMap[in_cType - C_TYPE_MIN];
    if (TDW_SQL_NOTYPE == cType)
    {
        ThrowCTypeNotFound(in_cType);
    }
    // SQL_C_DEFAULT (99) has no entry among the SQL codes, so without this test it would be
    // reported as a type that was not found instead of as an invalid parameter.
    if (SQL_C_DEFAULT == in_sqlType)
    {
        TAVROTHROW(SupportException(SupportError(QI_ERR_INVALID_PARAM_SQL_TYPE)));
    }
    // The SQL code comes from the application: one outside every table
    // simply does not convert; driver types are taken as convertible, as
    // driver types are on the source side of the other direction.
    if (in_sqlType >= DRIVER_C_TYPE_BASE)
    {
        return true;
    }
    if (!InCodeTables(in_sqlType))
    {
        return false;
    }
    const TDWType sqlType = m_sqlToTDWMap[in_sqlType - C_TYPE_MIN];
    if (TDW_SQL_NOTYPE == sqlType)
    {
        ThrowSqlTypeNotFound(in_sqlType);
    }
    if (TDW_C_CUSTOM == cType)
    {
        return GetConverterFactory().CanConvertCustomCTypeToSql(in_cType, sqlType);
    }
    return CanConvert(cType, sqlType);
}

// Chosen anew on each call, so an object without its own utilities uses the singleton of that
// moment.
const SqlDataTypeUtilities& TypeConversionInfo::GetSqlUtilities() const
{
    return m_sqlDataTypeUtilities ? *m_sqlDataTypeUtilities : *SingletonWrapperT<SqlDataTypeUtilities>::GetInstance();
}

const SqlCDataTypeUtilities& TypeConversionInfo::GetCUtilities() const
{
    return m_cDataTypeUtilities ? *m_cDataTypeUtilities : *SingletonWrapperT<SqlCDataTypeUtilities>::GetInstance();
}

SqlConverterFactory& TypeConversionInfo::GetConverterFactory() const
{
    return m_converterFactory ? *m_converterFactory : *SingletonWrapperT<SqlConverterFactory>::GetInstance();
}

// The parameters fill the message in order: the type's name, then its number.
void TypeConversionInfo::ThrowSqlTypeNotFound(int16_t in_sqlType) const
{
    TAVROTHROW(SupportException(SupportError(QI_ERR_TDW_SQL_TYPE_NOT_FOUND),
                                LocalizableStringVecBuilder(2)
                                    .AddParameter(GetSqlUtilities().GetStringForSqlType(in_sqlType))
                                    .AddParameter(NumberConverter::ConvertInt16ToWString(in_sqlType))
                                    .GetParameters()));
}

void TypeConversionInfo::ThrowCTypeNotFound(int16_t in_cType) const
{
    TAVROTHROW(SupportException(SupportError(QI_ERR_TDW_C_TYPE_NOT_FOUND),
                                LocalizableStringVecBuilder(2)
                                    .AddParameter(GetCUtilities().GetStringForCType(in_cType))
                                    .AddParameter(NumberConverter::ConvertInt16ToWString(in_cType))
                                    .GetParameters()));
}

} // namespace Support
} // namespace Tavro
