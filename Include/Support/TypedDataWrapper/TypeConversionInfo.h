// What the driver knows about its types and their conversions: which ODBC SQL
// and C type codes are supported, the TDWType of a code, the default C type
// of an SQL type, the ODBC code of a TDWType, whether a pair converts, and the
// name of a type for messages.
//
// s_instance, with no associations, exists from load time; a connection makes
// its own over its own utilities and converter factory. An association left
// empty stands for the process-wide instance of that class. Read-only after
// construction and shared without locks.
#pragma once

#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class SqlCDataTypeUtilities;
class SqlConverterFactory;
class SqlDataTypeUtilities;
class TypeMetadata;

class TypeConversionInfo
{
public:
    /// The process-wide instance.
    static TypeConversionInfo s_instance;

    /// No associations: the process-wide utilities and factory are used.
    TypeConversionInfo();

    /// None of the three is owned; each may be null.
    TypeConversionInfo(SqlCDataTypeUtilities* in_cDataTypeUtilities, SqlDataTypeUtilities* in_sqlDataTypeUtilities,
                       SqlConverterFactory* in_converterFactory);

    /// Codes of the ODBC tables by their map; codes outside them (driver
    /// types) by the SQL type utilities.
    bool IsSupportedSQLType(int16_t in_sqlType) const;
    /// Codes of the ODBC tables by their map, driver C types (16384 and above)
    /// by the C type utilities; other codes are not supported.
    bool IsSupportedCType(int16_t in_cType) const;

    /// True for the SQL TDWTypes (above 38).
    static bool IsSqlType(TDWType in_type);

    /// The C type that SQL_C_DEFAULT stands for with this SQL type. Raises
    /// "InvalidArgumentParam" for TDW_SQL_NOTYPE and every C type.
    static TDWType GetCDefaultType(TDWType in_sqlType);

    /// The ODBC code reported for the TDWType; 0 for those without one.
    static int16_t GetSqlTypeForTDWType(TDWType in_type);

    /// The name of the metadata's type for messages: "SQL_C_..." for C types,
    /// "SQL_..." for SQL types (both integer variants share one name), the
    /// utilities' names for driver types, "UNKNOWN" otherwise.
    tavro_wstring GetNameStringForTypeMetadata(const TypeMetadata* in_metadata) const;

    /// Whether the converter factory has a converter for the pair in any of
    /// its tables. Both types must be below TDW_SQL_NOTYPE.
    bool CanConvert(TDWType in_sourceType, TDWType in_targetType) const;

    /// Whether values of the ODBC SQL type convert into buffers of the ODBC C
    /// type. SQL_C_DEFAULT converts; a code that names no type raises
    /// "TDWTypeNotFoundForSqlType" or "TDWTypeNotFoundForCType"; a C code
    /// outside every table does not convert.
    bool CanConvertSqlToC(int16_t in_sqlType, int16_t in_cType) const;

    /// The reverse direction; an SQL type of 99 raises
    /// "InvalidParamSqlDataType", an SQL code outside every table does not
    /// convert.
    bool CanConvertCToSql(int16_t in_cType, int16_t in_sqlType) const;

private:
    // One entry per code from C_TYPE_MIN (-28) to 113, at code + 28.
    static constexpr int16_t C_TYPE_MIN = -28;
    static constexpr int16_t CODE_MAX = 113;
    static constexpr int32_t CODE_COUNT = CODE_MAX - C_TYPE_MIN + 1;

    static bool InCodeTables(int32_t in_code);

    const SqlDataTypeUtilities& GetSqlUtilities() const;
    const SqlCDataTypeUtilities& GetCUtilities() const;
    SqlConverterFactory& GetConverterFactory() const;

    [[noreturn]] void ThrowSqlTypeNotFound(int16_t in_sqlType) const;
    [[noreturn]] void ThrowCTypeNotFound(int16_t in_cType) const;

    TDWType m_sqlToTDWMap[CODE_COUNT];
    TDWType m_cToTDWMap[CODE_COUNT];
    SqlCDataTypeUtilities* m_cDataTypeUtilities;
    SqlDataTypeUtilities* m_sqlDataTypeUtilities;
    SqlConverterFactory* m_converterFactory;
};

} // namespace Support
} // namespace Tavro
