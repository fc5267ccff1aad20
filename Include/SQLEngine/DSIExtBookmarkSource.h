#pragma once

namespace Tavro {
namespace SQLEngine {

class IBookmarkComparator;

// A producer of the bookmarks of a table's rows, which a table follows when
// the engine has narrowed it to a set of rows (after an index seek, say).
class DSIExtBookmarkSource
{
public:
    // The comparator is required (the invalid-operation error for none) and
    // not owned.
    explicit DSIExtBookmarkSource(const IBookmarkComparator* in_comparator);
    virtual ~DSIExtBookmarkSource();

    DSIExtBookmarkSource(const DSIExtBookmarkSource&) = delete;
    DSIExtBookmarkSource& operator=(const DSIExtBookmarkSource&) = delete;

    // The bookmark of the current row; the invalid-operation error before the
    // first row. Inline: merges ask for it at every step.
    const unsigned char* GetBookmark() const
    {
        if (nullptr == m_bookmark)
        {
            ThrowNoBookmark();
        }
        return m_bookmark;
    }
    const IBookmarkComparator* GetBookmarkComparator() const { return m_comparator; }

    virtual bool IsInBookmarkComparatorOrder() const = 0;
    // Advances to the next bookmark; false at the end.
    virtual bool MoveNext() = 0;
    virtual bool MustRespectOrder() const = 0;
    // Back before the first bookmark; whether the bookmarks of the next pass
    // may differ from those of the last (copies of them must be refilled).
    virtual bool Reset() = 0;

protected:
    const unsigned char* m_bookmark;

private:
    [[noreturn]] static void ThrowNoBookmark();

    const IBookmarkComparator* m_comparator;
};

} // namespace SQLEngine
} // namespace Tavro
