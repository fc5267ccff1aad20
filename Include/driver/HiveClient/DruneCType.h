#pragma once

#include <cstdint>
#include <string>

namespace Tavro {
namespace Drune {

// The driver's C type of a server value: the form in which the server sends
// a column (its source type) or in which the driver reads it (its target).
// HiveServer2 sends only BOOL, INT8, INT16, INT32, INT64, DOUBLE64, STRING
// and BINARY; STRING_CELL_INFO is text inside a HiveServer1 row.
enum DruneCType : int32_t
{
    DRUNE_C_BOOL = 0,
    DRUNE_C_BIT = 1,
    DRUNE_C_INT8 = 2,
    DRUNE_C_UINT8 = 3,
    DRUNE_C_INT16 = 4,
    DRUNE_C_UINT16 = 5,
    DRUNE_C_INT32 = 6,
    DRUNE_C_UINT32 = 7,
    DRUNE_C_INT64 = 8,
    DRUNE_C_UINT64 = 9,
    DRUNE_C_DOUBLE32 = 10,
    DRUNE_C_DOUBLE64 = 11,
    DRUNE_C_STRING = 12,
    DRUNE_C_STRING_CELL_INFO = 13,
    DRUNE_C_BINARY = 14
};

// C_TYPENAME_MAP's name (DruneConstants.h), or the number for a value
// outside the enumeration.
std::string DruneCTypeName(int32_t in_type);

} // namespace Drune
} // namespace Tavro
