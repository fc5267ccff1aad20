#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

// The bits of DSI_CONN_RETURN_ESCAPE_CLAUSE: for each form of a data change,
// whether the driver can return the best-row-identifier columns of the rows
// it modified (_ROWID) or any of their columns (_ANY). Each _ANY mask holds
// its _ROWID mask.
enum DSIReturnEscapeMask : uint32_t
{
    DSI_RC_INSERT_SINGLE_ROWID = 0x1,
    DSI_RC_INSERT_SINGLE_ANY = 0x3,
    DSI_RC_INSERT_MULTIPLE_ROWID = 0x5,
    DSI_RC_INSERT_MULTIPLE_ANY = 0xF,
    DSI_RC_INSERT_SELECT_ROWID = 0x10,
    DSI_RC_INSERT_SELECT_ANY = 0x30,
    DSI_RC_UPDATE_ROWID = 0x40,
    DSI_RC_UPDATE_ANY = 0xC0,
    DSI_RC_DELETE_ROWID = 0x100,
    DSI_RC_DELETE_ANY = 0x300
};

// A mask is supported only when every one of its bits is set: an _ANY mask
// is not supported by its _ROWID bits alone.
inline bool IsReturnEscapeSupported(uint32_t in_capabilities, DSIReturnEscapeMask in_mask)
{
    return static_cast<uint32_t>(in_mask) == (in_capabilities & static_cast<uint32_t>(in_mask));
}

} // namespace DSI
} // namespace Tavro
