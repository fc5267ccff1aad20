#pragma once

#include "DSI/DSIMetadataSource.h"

#include <vector>

namespace Tavro {
namespace DSI {

// The rows of SQLTables' table-type enumeration: "TABLE", "SYSTEM TABLE",
// "VIEW", forward only. Closing the cursor starts it over.
class DSITableTypeOnlyMetadataSource : public DSIMetadataSource
{
public:
    explicit DSITableTypeOnlyMetadataSource(const DSIMetadataRestrictions& in_restrictions);
    ~DSITableTypeOnlyMetadataSource() override;

    void CloseCursor() override;
    // Only the table-type column ("InvalidColumnNum" for another), and only
    // while the cursor stands on a row.
    bool GetMetadata(DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override;
    // Only DSI_DIR_NEXT ("ResultSetTraverseDirNotSupported" for another).
    bool Move(DSIDirection in_direction, int64_t in_offset) override;

private:
    bool m_isStarted;
    const std::vector<Support::tavro_wstring> m_tableTypes;
    size_t m_current;
};

} // namespace DSI
} // namespace Tavro
