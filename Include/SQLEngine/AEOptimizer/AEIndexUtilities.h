#pragma once

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

// What an index lookup may do with a comparison value.
class AEIndexUtilities
{
public:
    // Whether a value of the first type may be converted to the key column's
    // type for a seek: never into a custom type, a non-character value into a
    // character key, a timestamp into a date or time key, nor an interval
    // into a key of another class or coarser last field.
    static bool IsSupportedConversionForIndexing(const Support::SqlTypeMetadata& in_valueType,
                                                 const Support::SqlTypeMetadata& in_columnType);
};

} // namespace SQLEngine
} // namespace Tavro
