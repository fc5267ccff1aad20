/*
 * Accepts the rows whose cell has no content. There is no value to compare with, so the
 * connection, tag and width are its whole state and all that Clone passes on.
 */
#include "DSI/IsNullOrEmptyMetadataFilter.h"

#include "MetadataFilterLogging.h"
#include "DSI/DSIMetadataRestrictionGenerator.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Tavro {
namespace DSI {

IsNullOrEmptyMetadataFilter::IsNullOrEmptyMetadataFilter(IConnection* in_connection,
                                                         DSIOutputMetadataColumnTag in_tag, bool in_isWide)
    : StringMetadataFilter(in_connection, in_tag, in_isWide)
{
}

IsNullOrEmptyMetadataFilter::~IsNullOrEmptyMetadataFilter() = default;

Support::AutoPtr<DSIMetadataFilter> IsNullOrEmptyMetadataFilter::Clone() const
{
    return Support::AutoPtr<DSIMetadataFilter>(new IsNullOrEmptyMetadataFilter(GetConnection(), GetTag(), IsWide()));
}

// Only the length is looked at, so a null cell passes just if GetCellLength gives 0 for it, as for
// an empty one.
bool IsNullOrEmptyMetadataFilter::Filter() const
{
    return 0 == GetCellLength();
}

void IsNullOrEmptyMetadataFilter::LogFilter(Support::ILogger* in_log) const
{
    MetadataFilterLogging::LogFilterEntry(in_log, "IsNullOrEmptyMetadataFilter");
}

void IsNullOrEmptyMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_generator) const
{
    TAVRO_ASSERT(in_generator);
    // The static type of this selects the Visit overload, so each filter class needs its own
    // Accept.
    in_generator->Visit(this);
}

} // namespace DSI
} // namespace Tavro
