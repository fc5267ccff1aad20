// The SQL-to-C builder table of the converter factory. Each family of
// routines registers the cells of the data table it serves once its functors
// exist; the pairs of families not listed here are answered with the
// unsupported-conversion error.

#include "Support/TypedDataWrapper/Conversions/ApproxNumSqlToCFunctors.h"
#include "Support/TypedDataWrapper/Conversions/BinaryAndGuidFunctors.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeSqlToCFunctors.h"
#include "Support/TypedDataWrapper/Conversions/ExactNumericSqlToCFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntegerSqlToCFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntervalSqlToCFunctors.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"
#include "Support/TypedDataWrapper/Conversions/TextResultFunctors.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

namespace Tavro {
namespace Support {
namespace {

void RegisterCharacterCopies(SqlToCConverterTable& io_table)
{
    for (int32_t sql = TDW_SQL_CHAR; sql <= TDW_SQL_WLONGVARCHAR; ++sql)
    {
        io_table[sql][TDW_C_CHAR] = SqlToCIdentCharCvtBuilder;
        io_table[sql][TDW_C_WCHAR] = SqlToCIdentCharCvtBuilder;
    }
}

struct FamilyRegistration
{
    SqlToCFamily family;
    void (*registerCells)(SqlToCConverterTable&);
};

// A family adds one line here; its registration function stores its cells
// with RegisterSqlToCCells.
constexpr FamilyRegistration REGISTERED_FAMILIES[] = {
    {SqlToCFamily::CHARACTER_COPY, RegisterCharacterCopies},
    {SqlToCFamily::BIT_AND_INTEGER, RegisterBitAndIntegerSqlToCCells},
    {SqlToCFamily::EXACT_NUMERIC, RegisterExactNumericSqlToCCells},
    {SqlToCFamily::APPROXIMATE_NUMERIC, RegisterApproxNumSqlToCCells},
    {SqlToCFamily::DATETIME, RegisterDateTimeSqlToCCells},
    {SqlToCFamily::INTERVAL, RegisterIntervalSqlToCCells},
    {SqlToCFamily::CHARACTER_PARSE, RegisterCharacterParseSqlToCCells},
    {SqlToCFamily::BINARY_AND_GUID, RegisterBinaryAndGuidSqlToCCells},
};

} // namespace

void InitializeSqlToCConverterTable(SqlToCConverterTable& io_table)
{
    for (const FamilyRegistration& registration : REGISTERED_FAMILIES)
    {
        registration.registerCells(io_table);
    }
}

bool IsSqlToCFamilyRegistered(SqlToCFamily in_family)
{
    for (const FamilyRegistration& registration : REGISTERED_FAMILIES)
    {
        if (in_family == registration.family)
        {
            return true;
        }
    }
    return false;
}

} // namespace Support
} // namespace Tavro
