/*
 * Builds the filter for null-or-empty restrictions on behalf of filter factories.
 */
#include "DSI/IMetadataFilterFactory.h"

#include "DSI/IsNullOrEmptyMetadataFilter.h"

namespace Tavro {
namespace DSI {

IMetadataFilterFactory::~IMetadataFilterFactory() = default;

// The table identifier is ignored, so each metadata table gets the same kind of filter. The caller
// owns the result through the returned pointer.
Support::AutoPtr<DSIMetadataFilter> IMetadataFilterFactory::CreateIsNullOrEmptyFilter(IConnection* in_connection,
                                                                                      DSIMetadataTableID,
                                                                                      DSIOutputMetadataColumnTag in_tag,
                                                                                      bool in_isWide)
{
    return Support::AutoPtr<DSIMetadataFilter>(new IsNullOrEmptyMetadataFilter(in_connection, in_tag, in_isWide));
}

} // namespace DSI
} // namespace Tavro
