#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {
class IColumn;
} // namespace DSI

namespace SQLEngine {

// Read access to the stored bytes of one row, and to the row's extra value
// (the hash join's stored hash): remembered in the view, or read from the
// row's last stored column while the remembered one is stale.
class IRowView
{
public:
    virtual ~IRowView() = default;

    // The raw bytes of the column's value in the current row and their
    // length; null for NULL.
    virtual const void* GetColumn(uint32_t& out_length, uint16_t in_column) = 0;
    // The column's description.
    virtual DSI::IColumn* GetColumn(uint16_t in_column) = 0;
    virtual uint64_t ReadInfoColumn() = 0;
    // Overwrites the stored extra value of the current row.
    virtual void UpdateInfoColumn(const unsigned char* in_bytes, int32_t in_length) = 0;
    // Remembers the extra value in the view.
    virtual void UpdateInfoColumn(uint64_t in_value) = 0;
    virtual void SetIsInfoStale(bool in_isStale) = 0;
    virtual bool GetIsInfoStale() = 0;
};

} // namespace SQLEngine
} // namespace Tavro
