// Which SQL-to-SQL conversions the SQL engine may accept in statements it
// translates for the server: the engine's own table, except that a
// timestamp converts only to the types the server can cast one to.
#pragma once

#include "SQLEngine/DSIExtSupportedConversions.h"

namespace Tavro {
namespace Drune {

class DruneSupportedConversions : public SQLEngine::DSIExtSupportedConversions
{
public:
    DruneSupportedConversions() = default;

    // A timestamp source (SQL_TIMESTAMP or SQL_TYPE_TIMESTAMP): true for the
    // character, exact and approximate numeric (not FLOAT), bit, integer,
    // VARBINARY, date and timestamp targets; a target outside the engine's
    // types raises SE_ERR_INVALID_SQL_TYPE. Other sources: the engine's
    // answer.
    bool IsSupportedConversion(int16_t in_sourceType, int16_t in_targetType) override;
};

} // namespace Drune
} // namespace Tavro
