#pragma once

#include "DSI/DSIColumn.h"
#include "DSI/DSIOutputMetadataColumnTag.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

// Where the values of a catalog result's column come from.
enum DSIDerivedMetadataColumnID : int32_t
{
    // Asked of the metadata source by the column's tag.
    DSI_NOT_DERIVED_COLUMN = 200,
    // Not supplied by the source: NULL in every row.
    DSI_NULL_DERIVED_COLUMN = 201
};

// A standard output column of a catalog-function result: a column with its
// tag and the origin of its values.
class DSIOutputMetadataColumn : public DSIColumn
{
public:
    // Takes both over; both must be present.
    DSIOutputMetadataColumn(Support::SqlTypeMetadata* in_metadata, DSIColumnMetadata* in_columnMetadata,
                            DSIOutputMetadataColumnTag in_tag, DSIDerivedMetadataColumnID in_derivedID);
    ~DSIOutputMetadataColumn() override;

    DSIOutputMetadataColumnTag GetOutputColumnTag() const { return m_outputColumnTag; }
    DSIDerivedMetadataColumnID GetDerivedColumnID() const { return m_derivedColumnID; }

    // Each holder that is set swaps with the column's part of that kind, so
    // it comes back with the replaced object; an empty holder leaves the
    // part unchanged.
    void ReplaceMetadata(Support::AutoPtr<Support::SqlTypeMetadata>& io_metadata,
                         Support::AutoPtr<DSIColumnMetadata>& io_columnMetadata);

private:
    DSIOutputMetadataColumnTag m_outputColumnTag;
    DSIDerivedMetadataColumnID m_derivedColumnID;
};

} // namespace DSI
} // namespace Tavro
