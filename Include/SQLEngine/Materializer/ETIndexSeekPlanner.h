#pragma once

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

// How the filters offered to an indexed table are turned into seeks on its
// indexes.
class ETIndexSeekPlanner
{
public:
    // Whether a value of type in_from may lose its value when converted to a
    // key column of type in_to, so that a range bound of that type cannot be
    // sought on the key.
    static bool IsNarrowingConversion(const Support::SqlTypeMetadata& in_from, const Support::SqlTypeMetadata& in_to);
};

} // namespace SQLEngine
} // namespace Tavro
