#pragma once

#include "SQLEngine/ETBookmarkSource.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtExecutorContext;

// A source that combines two sources of one table's bookmarks, both in the
// comparator's order: an input that is not sorted is wrapped in a sorted
// source at construction. Each child stands on its first bookmark after
// Open and Reset.
class ETBookmarkSourceSetOperation : public ETBookmarkSource
{
public:
    enum LastBookmarkReturned
    {
        LBR_FIRST = 0,
        LBR_SECOND = 1,
        LBR_NONE = 2
    };

    ~ETBookmarkSourceSetOperation() override;

    size_t GetChildCount() const override { return 2; }
    // The first or the second source; another index raises the
    // invalid-argument error.
    ETNode* GetChild(size_t in_index) override;

    bool IsSorted() const override { return true; }
    bool IsInBookmarkComparatorOrder() const override { return true; }
    bool MustRespectOrder() const override { return false; }

    void Open() override;
    void Close() override;
    // Whether either child's bookmarks may have changed.
    bool Reset() override;

private:
    [[noreturn]] static void ThrowInvalidChoice();

protected:
    // Both sources are required, their bookmarks of one size (else the
    // invalid-argument error); in_compress is for the sorted wrappers.
    ETBookmarkSourceSetOperation(Support::AutoPtr<ETBookmarkSource> in_first,
                                 Support::AutoPtr<ETBookmarkSource> in_second, const DSIExtExecutorContext& in_context,
                                 bool in_compress);

    // The current bookmark becomes that of the child named (none: no
    // bookmark); another value raises the invalid-argument error. Inline:
    // the merge calls it at every match.
    void SetReturnedBookmark(LastBookmarkReturned in_which)
    {
        switch (in_which)
        {
        case LBR_FIRST:
            m_bookmark = m_firstBookmark;
            break;
        case LBR_SECOND:
            m_bookmark = m_secondBookmark;
            break;
        case LBR_NONE:
            m_bookmark = nullptr;
            break;
        default:
            ThrowInvalidChoice();
        }
        m_lastReturned = in_which;
    }
    // Each child's bookmark is kept while it stands on one, so that a merge
    // step asks the children for nothing but their moves; within a run a
    // child holds in memory, a step asks nothing at all.
    void MoveFirst()
    {
        if (0 != m_firstRun.m_ahead)
        {
            m_firstRun.Step(m_firstBookmark);
            return;
        }
        MoveChild(*m_first, m_firstRun, m_firstHasBookmark, m_firstBookmark);
    }
    void MoveSecond()
    {
        if (0 != m_secondRun.m_ahead)
        {
            m_secondRun.Step(m_secondBookmark);
            return;
        }
        MoveChild(*m_second, m_secondRun, m_secondHasBookmark, m_secondBookmark);
    }

    // Where a merge stands in the run of bookmarks a child holds ahead of
    // the child's own position.
    struct Run
    {
        bool m_isOffered = false;
        size_t m_ahead = 0;
        size_t m_stride = 0;
        // Steps taken within the run that the child has not been told of.
        size_t m_taken = 0;

        void Step(const unsigned char*& io_bookmark)
        {
            io_bookmark += m_stride;
            --m_ahead;
            ++m_taken;
        }
        // The child starts anew: nothing taken, nothing ahead.
        void Clear()
        {
            m_ahead = 0;
            m_taken = 0;
        }
    };

    // The child catches up with the steps taken in its run, moves on and
    // offers its next run.
    static void MoveChild(ETBookmarkSource& io_child, Run& io_run, bool& out_hasBookmark,
                          const unsigned char*& out_bookmark);

    Run m_firstRun;
    Run m_secondRun;

    Support::AutoPtr<ETBookmarkSource> m_first;
    bool m_firstHasBookmark;
    Support::AutoPtr<ETBookmarkSource> m_second;
    bool m_secondHasBookmark;
    LastBookmarkReturned m_lastReturned;
    const unsigned char* m_firstBookmark;
    const unsigned char* m_secondBookmark;
    const IBookmarkComparator* m_comparator;
};

// The bookmarks present in both sources (the AND of two index conditions),
// by a merge of the two sorted streams: one comparison per step, nothing
// stored. A bookmark present n times in one source and m times in the other
// comes out min(n, m) times.
class ETBookmarkSourceIntersection : public ETBookmarkSourceSetOperation
{
public:
    ETBookmarkSourceIntersection(Support::AutoPtr<ETBookmarkSource> in_first,
                                 Support::AutoPtr<ETBookmarkSource> in_second, const DSIExtExecutorContext& in_context,
                                 bool in_compress);
    ~ETBookmarkSourceIntersection() override;

    ET_DECLARE_NODE_OPERATIONS();

    // False once either source is exhausted, until Reset or Open.
    bool MoveNext() override;

private:
    // How the merge compares two bookmarks: inline where the comparator
    // declares a plain order of the bookmarks' size, else through it.
    enum PlainOrder
    {
        PO_COMPARATOR,
        PO_BYTES,
        PO_UINT8,
        PO_UINT16,
        PO_UINT32,
        PO_UINT64,
        PO_INT8,
        PO_INT16,
        PO_INT32,
        PO_INT64
    };

    static PlainOrder PlainOrderOf(const IBookmarkComparator& in_comparator);

    // Advances the children to their next common bookmark, comparing by
    // in_order; whether there is one.
    template <typename Order>
    bool MoveToMatch(const Order& in_order);

    const PlainOrder m_plainOrder;
    const uint16_t m_bookmarkSize;
};

} // namespace SQLEngine
} // namespace Tavro
