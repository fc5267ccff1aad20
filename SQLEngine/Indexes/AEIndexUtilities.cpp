#include "SQLEngine/Indexes/AEIndexUtilities.h"

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/SEColumnNumbers.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <algorithm>
#include <initializer_list>

namespace Tavro {
namespace SQLEngine {

namespace {

struct IntervalTargets
{
    std::initializer_list<int16_t> m_values;
    std::initializer_list<int16_t> m_columns;
};

// Per interval value type, the key interval types of its class whose last
// field is at least as fine.
const IntervalTargets INTERVAL_TARGETS[] = {
    {{SQL_INTERVAL_YEAR}, {SQL_INTERVAL_YEAR, SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR_TO_MONTH}},
    {{SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR_TO_MONTH}, {SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR_TO_MONTH}},
    {{SQL_INTERVAL_DAY},
     {SQL_INTERVAL_DAY, SQL_INTERVAL_HOUR, SQL_INTERVAL_MINUTE, SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_HOUR,
      SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND,
      SQL_INTERVAL_MINUTE_TO_SECOND}},
    {{SQL_INTERVAL_HOUR, SQL_INTERVAL_DAY_TO_HOUR},
     {SQL_INTERVAL_HOUR, SQL_INTERVAL_MINUTE, SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_MINUTE,
      SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND,
      SQL_INTERVAL_MINUTE_TO_SECOND}},
    {{SQL_INTERVAL_MINUTE, SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_HOUR_TO_MINUTE},
     {SQL_INTERVAL_MINUTE, SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_SECOND,
      SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND}},
    {{SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND},
     {SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND}},
};

bool Contains(std::initializer_list<int16_t> in_types, int16_t in_type)
{
    return std::find(in_types.begin(), in_types.end(), in_type) != in_types.end();
}

bool IsDateOrTime(int16_t in_type)
{
    return Contains({SQL_DATE, SQL_TIME, SQL_TYPE_DATE, SQL_TYPE_TIME}, in_type);
}

bool IsTimestamp(int16_t in_type)
{
    return Contains({SQL_TIMESTAMP, SQL_TYPE_TIMESTAMP}, in_type);
}

bool IsIntervalConversionSupported(int16_t in_valueType, int16_t in_columnType)
{
    for (const IntervalTargets& targets : INTERVAL_TARGETS)
    {
        if (Contains(targets.m_values, in_valueType))
        {
            return Contains(targets.m_columns, in_columnType);
        }
    }
    return false;
}

} // namespace

bool AEIndexUtilities::IsSupportedConversionForIndexing(const Support::SqlTypeMetadata& in_valueType,
                                                        const Support::SqlTypeMetadata& in_columnType)
{
    if (0 != in_columnType.GetUserDataType())
    {
        return false;
    }
    if (in_columnType.IsAnyCharacterType() && !in_valueType.IsAnyCharacterType())
    {
        return false;
    }
    const int16_t valueType = in_valueType.GetSqlType();
    const int16_t columnType = in_columnType.GetSqlType();
    if (IsTimestamp(valueType) && IsDateOrTime(columnType))
    {
        return false;
    }
    if (in_valueType.IsIntervalType())
    {
        return IsIntervalConversionSupported(valueType, columnType);
    }
    return true;
}

uint16_t AEIndexUtilities::ExtractColumnReferenceIndex(const AERelationalExpr* in_relation, AEValueExpr* in_value)
{
    switch (in_value->GetNodeType())
    {
    case AE_NT_VX_COLUMN:
    {
        const AEColumn* column = in_value->GetAsColumn();
        return (in_relation == column->GetNamedRelationalExpr()) ? column->GetColumnNum() : SE_INVALID_COLUMN_NUMBER;
    }
    case AE_NT_VX_PROXYCOLUMN:
    {
        const AEProxyColumn* proxy = in_value->GetAsProxyColumn();
        return (in_relation == proxy->GetRelationalExpr()) ? proxy->GetColumnNum() : SE_INVALID_COLUMN_NUMBER;
    }
    default:
        return SE_INVALID_COLUMN_NUMBER;
    }
}

} // namespace SQLEngine
} // namespace Tavro
