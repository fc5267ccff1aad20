#pragma once

#include "DSI/IColumns.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {

class DSICustomMetadataColumn;
class DSIOutputMetadataColumn;

// The columns of a catalog result: its standard output columns followed by
// its metadata source's custom columns. Both vectors belong to the result,
// which outlives the list; the list deletes nothing.
class DSIMetadataColumns : public IColumns
{
public:
    DSIMetadataColumns(const std::vector<DSIOutputMetadataColumn*>& in_outputColumns,
                       const std::vector<DSICustomMetadataColumn*>& in_customColumns);
    ~DSIMetadataColumns() override;

    // Raises "InvalidColumnNum" past the last custom column.
    IColumn* GetColumn(uint16_t in_index) override;
    uint16_t GetColumnCount() override;
    void LogColumns(Support::ILogger* in_log) override;

private:
    const std::vector<DSIOutputMetadataColumn*>& m_outputColumns;
    const std::vector<DSICustomMetadataColumn*>& m_customColumns;
};

} // namespace DSI
} // namespace Tavro
