#pragma once

#include "DSI/IColumns.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {

// A read-only view of chosen columns of another list, in a chosen order.
// The underlying list is not owned and must outlive the view.
class DSIColumnsView : public IColumns
{
public:
    // Entry i of the mapping is the underlying index of the view's column i.
    // At most 65534 entries, each below the underlying count; otherwise an
    // invalid argument.
    DSIColumnsView(const std::vector<uint16_t>& in_mapping, IColumns& in_columns);
    ~DSIColumnsView() override;

    // Invalid argument past the end of the mapping.
    uint16_t GetMappedIndex(uint16_t in_index) const;

    IColumn* GetColumn(uint16_t in_index) override;
    uint16_t GetColumnCount() override;
    void LogColumns(Support::ILogger* in_log) override;

private:
    std::vector<uint16_t> m_mapping;
    IColumns& m_columns;
};

} // namespace DSI
} // namespace Tavro
