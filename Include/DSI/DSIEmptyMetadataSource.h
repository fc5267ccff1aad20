#pragma once

#include "DSI/DSIMetadataSource.h"

namespace Tavro {
namespace DSI {

// A source without rows: a catalog result over it has its columns and no
// rows. Stands in when a driver has no source for a catalog function.
class DSIEmptyMetadataSource : public DSIMetadataSource
{
public:
    explicit DSIEmptyMetadataSource(const DSIMetadataRestrictions& in_restrictions);
    ~DSIEmptyMetadataSource() override;

    void CloseCursor() override;
    // Marks the holder NULL.
    bool GetMetadata(DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override;
    // Always false.
    bool Move(DSIDirection in_direction, int64_t in_offset) override;
};

} // namespace DSI
} // namespace Tavro
