#pragma once

#include "SQLEngine/DSIExtBookmarkSource.h"
#include "SQLEngine/ETree/ETNode.h"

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
