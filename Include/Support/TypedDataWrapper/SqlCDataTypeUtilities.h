// Questions about ODBC C type codes: family, name, whether precision matters,
// signedness, and whether a C type decides the signedness of the SQL integer
// type at the other end of a parameter conversion. Stateless; the predicates
// are virtual so that a driver can accept its own C types.
#pragma once

#include "Support/AttributeData.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class SqlCTypeMetadata;
class SqlTypeMetadata;

class SqlCDataTypeUtilities
{
public:
    /// The default instance; fails only when memory runs out.
    SqlCDataTypeUtilities();
    virtual ~SqlCDataTypeUtilities();

    SqlCDataTypeUtilities(const SqlCDataTypeUtilities&) = delete;
    SqlCDataTypeUtilities& operator=(const SqlCDataTypeUtilities&) = delete;

    virtual bool IsCharacterOrBinaryType(int16_t in_cType) const;
    virtual bool IsApproximateNumericType(int16_t in_cType) const;
    virtual bool IsExactNumericType(int16_t in_cType) const;
    /// SQL_C_DATE (9) is not included, SQL_C_TYPE_DATE (91) is.
    virtual bool IsDatetimeType(int16_t in_cType) const;
    virtual bool IsIntegerType(int16_t in_cType) const;
    virtual bool IsIntervalType(int16_t in_cType) const;
    /// False for every code: the hook for a driver's own C types.
    virtual bool IsSupportedCustomType(int16_t in_cType) const;
    virtual bool IsSupportedCustomMetadataField(int16_t in_cType, int16_t in_field) const;
    /// Unsigned 32-bit for every field.
    virtual AttributeType GetCustomMetadataFieldType(int16_t in_field) const;
    virtual bool IsTimeType(int16_t in_cType) const;
    /// The ODBC name of the code ("SQL_C_CHAR"), or its decimal text.
    virtual tavro_wstring GetStringForCType(int16_t in_cType) const;
    virtual bool RequiresPrecision(int16_t in_cType) const;
    virtual bool IsUnsigned(int16_t in_cType) const;
    /// True when the C type decides the signedness of the SQL type of a
    /// parameter; out_isUnsigned then holds it (true: unsigned).
    virtual bool ChangeSignedness(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata,
                                  bool& out_isUnsigned) const;
};

} // namespace Support
} // namespace Tavro
