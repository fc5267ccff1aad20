#include "DSI/DSIMetadataSource.h"

#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIException.h"
#include "DSI/IResult.h"

namespace Tavro {
namespace DSI {

DSIMetadataSource::DSIMetadataSource(const DSIMetadataRestrictions& in_restrictions)
    : m_restrictions(in_restrictions)
{
}

DSIMetadataSource::~DSIMetadataSource() = default;

void DSIMetadataSource::CloseCursor() {}

void DSIMetadataSource::GetCustomColumns(std::vector<DSICustomMetadataColumn*>&) {}

bool DSIMetadataSource::GetCustomMetadata(uint16_t, Support::SqlData*, int64_t, int64_t)
{
    throw DSIException(Support::DIAG_GENERAL_ERROR, L"FuncNotSupported");
}

uint64_t DSIMetadataSource::GetRowCount()
{
    return IResult::ROW_COUNT_UNKNOWN;
}

void DSIMetadataSource::GetOverriddenColumnMetadata(DSIOverriddenTypeMetadata&, DSIOverriddenColumnMetadata&) const {}

void DSIMetadataSource::PassdownFilters(std::vector<DSIMetadataFilter*>&) {}

} // namespace DSI
} // namespace Tavro
