/*
 * Passes the comparator given at construction on to the base class, and fetches the comparator of
 * a given source or index, raising an invalid-argument error on a null pointer before it could be
 * dereferenced.
 */
#include "SQLEngine/ETBookmarkSource.h"

#include "SQLEngine/DSIExtIndex.h"
#include "SQLEngine/ETree/Relational/ETIndex.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETBookmarkSource";

} // namespace

ETBookmarkSource::ETBookmarkSource(const IBookmarkComparator* in_comparator) : DSIExtBookmarkSource(in_comparator) {}

ETBookmarkSource::~ETBookmarkSource() = default;

const IBookmarkComparator* ETBookmarkSource::GetBookmarkComparatorHelper(const ETBookmarkSource* in_source)
{
    if (nullptr == in_source)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return in_source->GetBookmarkComparator();
}

const IBookmarkComparator* ETBookmarkSource::GetBookmarkComparatorHelper(const ETIndex* in_index)
{
    if (nullptr == in_index)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    // The comparator belongs to the index that the node wraps, so it takes one more step than for
    // a source.
    return in_index->GetIndex().GetBookmarkComparator();
}

} // namespace SQLEngine
} // namespace Tavro
