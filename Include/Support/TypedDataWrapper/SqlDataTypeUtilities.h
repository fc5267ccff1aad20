// Questions about ODBC SQL type codes. Declared here with the operations the
// support layer uses; the typed data model defines it.
#ifndef FERROW_SUPPORT_TYPEDDATAWRAPPER_SQLDATATYPEUTILITIES_H
#define FERROW_SUPPORT_TYPEDDATAWRAPPER_SQLDATATYPEUTILITIES_H

#include <cstdint>

namespace Tavro
{
namespace Support
{

class SqlDataTypeUtilities
{
public:
    /// The default instance; fails only when memory runs out.
    SqlDataTypeUtilities();
    virtual ~SqlDataTypeUtilities();

    /// Whether the code is an integer type. No failure.
    bool IsIntegerType(int16_t in_sqlType);
    /// Whether the code is SQL_REAL, SQL_FLOAT or SQL_DOUBLE. No failure.
    bool IsApproximateNumericType(int16_t in_sqlType);
};

} // namespace Support
} // namespace Tavro

#endif
