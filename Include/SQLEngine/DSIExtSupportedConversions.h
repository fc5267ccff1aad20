#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// Whether the engine may convert a value of one SQL type into another (CAST,
// CONVERT, set operations, MERGE).
class ISupportedConversions
{
public:
    virtual ~ISupportedConversions() = default;
    virtual bool IsSupportedConversion(int16_t in_sourceType, int16_t in_targetType) = 0;
};

// The engine's conversions: the source type's mask of allowed targets, in the
// bits of ODBC's SQL_CVT constants.
class DSIExtSupportedConversions : public ISupportedConversions
{
public:
    // A source outside the engine's types converts only to itself; any other
    // target raises SE_ERR_INVALID_SQL_TYPE naming the source. A known
    // source with an unknown target raises it naming the target.
    bool IsSupportedConversion(int16_t in_sourceType, int16_t in_targetType) override;

    // The type's SQL_CVT bit; SE_ERR_INVALID_SQL_TYPE for a code outside the
    // engine's types.
    static uint32_t SqlTypeToBitMask(int16_t in_sqlType);
};

} // namespace SQLEngine
} // namespace Tavro
