// Questions about ODBC SQL type codes (the concise codes, such as SQL_VARCHAR
// 12 or SQL_INTERVAL_DAY 103): family, name, fixed column size, OLE DB type,
// verbose type and interval sub-code. The predicates are virtual so that a
// driver can widen them for its own SQL types; the composite predicates call
// the basic ones through the virtual table, so widening a basic one widens
// them too. Immutable after construction and shared between threads.
#pragma once

#include "Support/AttributeData.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>

namespace Tavro {
namespace Support {

class SqlDataTypeUtilities
{
public:
    /// The default instance; fails only when memory runs out.
    SqlDataTypeUtilities();
    virtual ~SqlDataTypeUtilities();

    SqlDataTypeUtilities(const SqlDataTypeUtilities&) = delete;
    SqlDataTypeUtilities& operator=(const SqlDataTypeUtilities&) = delete;

    virtual bool IsAnyCharacterType(int16_t in_sqlType) const;
    virtual bool IsApproximateNumericType(int16_t in_sqlType) const;
    virtual bool IsBinaryType(int16_t in_sqlType) const;
    virtual bool IsCharacterType(int16_t in_sqlType) const;
    virtual bool IsCharacterOrBinaryType(int16_t in_sqlType) const;
    virtual bool IsDatetimeType(int16_t in_sqlType) const;
    virtual bool IsExactNumericType(int16_t in_sqlType) const;
    /// TINYINT, SMALLINT, INTEGER, BIGINT; SQL_BIT is not an integer here.
    virtual bool IsIntegerType(int16_t in_sqlType) const;
    virtual bool IsIntervalType(int16_t in_sqlType) const;
    virtual bool IsLOBType(int16_t in_sqlType) const;
    virtual bool IsNumericType(int16_t in_sqlType) const;
    /// False for every code: the hook for a driver's own SQL types.
    virtual bool IsSupportedCustomType(int16_t in_sqlType) const;
    virtual bool IsSupportedType(int16_t in_sqlType) const;
    /// TIME and TIMESTAMP (plain and TYPE_ forms); dates are not time types.
    virtual bool IsTimeType(int16_t in_sqlType) const;
    virtual bool IsGUIDType(int16_t in_sqlType) const;
    virtual bool IsWideCharacterType(int16_t in_sqlType) const;
    virtual bool IsSupportedCustomMetadataField(int16_t in_sqlType, int16_t in_field) const;
    /// Unsigned 32-bit for every field.
    virtual AttributeType GetCustomMetadataFieldType(int16_t in_field) const;
    /// The fixed column size of the code, 0 where the size is not fixed.
    virtual uint32_t GetColumnSizeForSqlType(int16_t in_sqlType, bool in_isUnsigned) const;
    /// "SQL_<name>" of the code, "UNKNOWN" for a code without a name.
    virtual tavro_wstring GetStringForSqlType(int16_t in_sqlType) const;
    /// The enumerator name of an SQL TDWType ("TDW_SQL_CHAR");
    /// "TDW_SQL_NOTYPE" for C types and TDW_SQL_NOTYPE.
    virtual tavro_wstring GetStringForTDWType(TDWType in_type) const;

    /// The OLE DB type code of the SQL type, 0 when it has none.
    uint16_t GetDBTYPEForSQLType(int16_t in_sqlType, bool in_isSigned) const;
    /// SQL_DATETIME (9) for the date-time codes, SQL_INTERVAL (10) for the
    /// intervals, the code itself otherwise.
    int16_t GetVerboseTypeFromConciseType(int16_t in_sqlType) const;
    /// The date-time or interval sub-code (1 to 13), 0 for other codes.
    int16_t GetIntervalCodeFromConciseType(int16_t in_sqlType) const;

    /// The code of a type name such as "SQL_VARCHAR" (exact match); false
    /// when the name is not a standard type name.
    bool GetSqlTypeForTypeName(const tavro_wstring& in_typeName, int16_t& out_sqlType) const;

private:
    static const std::map<tavro_wstring, int16_t>& StandardTypeNames();
};

} // namespace Support
} // namespace Tavro
