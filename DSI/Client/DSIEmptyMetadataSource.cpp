#include "DSI/DSIEmptyMetadataSource.h"

#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Tavro {
namespace DSI {

DSIEmptyMetadataSource::DSIEmptyMetadataSource(const DSIMetadataRestrictions& in_restrictions)
    : DSIMetadataSource(in_restrictions)
{
}

DSIEmptyMetadataSource::~DSIEmptyMetadataSource() = default;

void DSIEmptyMetadataSource::CloseCursor() {}

bool DSIEmptyMetadataSource::GetMetadata(DSIOutputMetadataColumnTag, Support::SqlData* io_data, int64_t, int64_t)
{
    TAVRO_ASSERT(io_data);
    io_data->SetNull(true);
    return false;
}

bool DSIEmptyMetadataSource::Move(DSIDirection, int64_t)
{
    return false;
}

} // namespace DSI
} // namespace Tavro
