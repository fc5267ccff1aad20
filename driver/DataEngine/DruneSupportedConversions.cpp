#include "driver/DataEngine/DruneSupportedConversions.h"

#include <sqlext.h>

namespace Tavro {
namespace Drune {

namespace {

// The targets of a timestamp, as the engine's conversion bits; the two codes
// of a date (and of a timestamp) share one bit.
constexpr uint32_t TIMESTAMP_TARGETS = SQL_CVT_CHAR | SQL_CVT_NUMERIC | SQL_CVT_DECIMAL | SQL_CVT_INTEGER |
                                       SQL_CVT_SMALLINT | SQL_CVT_REAL | SQL_CVT_DOUBLE | SQL_CVT_VARCHAR |
                                       SQL_CVT_VARBINARY | SQL_CVT_BIT | SQL_CVT_TINYINT | SQL_CVT_BIGINT |
                                       SQL_CVT_DATE | SQL_CVT_TIMESTAMP | SQL_CVT_WCHAR | SQL_CVT_WVARCHAR;

} // namespace

bool DruneSupportedConversions::IsSupportedConversion(int16_t in_sourceType, int16_t in_targetType)
{
    if ((SQL_TIMESTAMP == in_sourceType) || (SQL_TYPE_TIMESTAMP == in_sourceType))
    {
        return 0 != (TIMESTAMP_TARGETS & SqlTypeToBitMask(in_targetType));
    }
    return DSIExtSupportedConversions::IsSupportedConversion(in_sourceType, in_targetType);
}

} // namespace Drune
} // namespace Tavro
