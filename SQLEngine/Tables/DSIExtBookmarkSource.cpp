/*
 * Starts a bookmark source with no current bookmark and a comparator that must not be null; the
 * error for a missing bookmark is raised under the name GetBookmark.
 */
#include "SQLEngine/DSIExtBookmarkSource.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

DSIExtBookmarkSource::DSIExtBookmarkSource(const IBookmarkComparator* in_comparator)
    : m_bookmark(nullptr), m_comparator(in_comparator)
{
    if (nullptr == in_comparator)
    {
        SETHROW_INVALID_OPR("DSIExtBookmarkSource");
    }
}

DSIExtBookmarkSource::~DSIExtBookmarkSource() = default;

void DSIExtBookmarkSource::ThrowNoBookmark()
{
    SETHROW_INVALID_OPR("GetBookmark");
}

} // namespace SQLEngine
} // namespace Tavro
