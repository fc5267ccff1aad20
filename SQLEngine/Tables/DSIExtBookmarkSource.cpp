#include "SQLEngine/DSIExtBookmarkSource.h"

#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"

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

const unsigned char* DSIExtBookmarkSource::GetBookmark() const
{
    return RequireBookmark(m_bookmark, "GetBookmark");
}

} // namespace SQLEngine
} // namespace Tavro
