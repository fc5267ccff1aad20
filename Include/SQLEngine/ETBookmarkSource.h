#pragma once

#include "SQLEngine/DSIExtBookmarkSource.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/Tavro.h"

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

class ETIndex;
class IBookmarkComparator;

// The node base of the engine's bookmark sources: a tree of sources (index
// seeks, their intersections, sorted or cached bookmark streams) that a
// driver table follows as its bookmark source. Reset goes back before the
// first bookmark, MoveNext advances to the next one (false at the end), and
// GetBookmark gives the current one.
class ETBookmarkSource : public ETNode, public DSIExtBookmarkSource
{
public:
    ~ETBookmarkSource() override;

    // Before the first Reset or MoveNext of a pass; Close ends the pass.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Whether the bookmarks come in the comparator's ascending order.
    virtual bool IsSorted() const = 0;

    // Runs of bookmarks held in memory, for readers that step through many
    // bookmarks (a merge) without a call per bookmark. A source that holds
    // them answers true, a fixed property of the source; the other two are
    // then used.
    virtual bool HoldsBookmarksInRuns() const { return false; }
    // How many bookmarks after the current one lie in memory at
    // out_stride-byte steps from it (0 for none, or without a current one).
    virtual size_t GetBookmarksAhead(size_t& out_stride) const
    {
        out_stride = 0;
        return 0;
    }
    // Makes the bookmark in_count steps ahead the current one, as that many
    // MoveNext calls would; no more than GetBookmarksAhead gave.
    virtual void SkipAhead(size_t in_count) { TAVRO_ASSERT(0 == in_count); }

    // The comparator of a child, taken before a source over it is built; a
    // null child raises the invalid-argument error.
    static const IBookmarkComparator* GetBookmarkComparatorHelper(const ETBookmarkSource* in_source);
    static const IBookmarkComparator* GetBookmarkComparatorHelper(const ETIndex* in_index);

protected:
    // The comparator orders the bookmarks; it is required and not owned.
    explicit ETBookmarkSource(const IBookmarkComparator* in_comparator);
};

} // namespace SQLEngine
} // namespace Tavro
