#include "SQLEngine/ETree/BookmarkSources/ETBookmarkSourceIntersection.h"

#include "SQLEngine/ETSortedBookmarkSource.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/IBookmarkComparator.h"
#include "SQLEngine/SESqlEngineException.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/BookmarkSources/ETBookmarkSourceIntersection.cpp";

// The merge needs both inputs in the comparator's order.
Support::AutoPtr<ETBookmarkSource> Sorted(Support::AutoPtr<ETBookmarkSource> in_source,
                                          const DSIExtExecutorContext& in_context, bool in_compress)
{
    if (in_source->IsSorted())
    {
        return in_source;
    }
    return Support::AutoPtr<ETBookmarkSource>(
        new ETSortedBookmarkSource(in_context, std::move(in_source), in_compress));
}

const IBookmarkComparator* ComparatorOfFirst(const Support::AutoPtr<ETBookmarkSource>& in_first,
                                             const Support::AutoPtr<ETBookmarkSource>& in_second)
{
    if (in_second.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return ETBookmarkSource::GetBookmarkComparatorHelper(in_first.Get());
}

// Orders bookmarks holding an integer of T in the platform's byte order.
template <typename T>
struct IntegerOrder
{
    int32_t operator()(const unsigned char* in_left, const unsigned char* in_right) const
    {
        T left;
        T right;
        std::memcpy(&left, in_left, sizeof left);
        std::memcpy(&right, in_right, sizeof right);
        // Branches rather than arithmetic: the merge branches on the sign.
        if (left < right)
        {
            return -1;
        }
        return (right < left) ? 1 : 0;
    }
};

struct ByteOrder
{
    int32_t operator()(const unsigned char* in_left, const unsigned char* in_right) const
    {
        return std::memcmp(in_left, in_right, m_size);
    }
    size_t m_size;
};

struct ComparatorOrder
{
    int32_t operator()(const unsigned char* in_left, const unsigned char* in_right) const
    {
        return m_comparator->Compare(in_left, 0, in_right, 0);
    }
    const IBookmarkComparator* m_comparator;
};

} // namespace

ETBookmarkSourceSetOperation::ETBookmarkSourceSetOperation(Support::AutoPtr<ETBookmarkSource> in_first,
                                                           Support::AutoPtr<ETBookmarkSource> in_second,
                                                           const DSIExtExecutorContext& in_context, bool in_compress)
    : ETBookmarkSource(ComparatorOfFirst(in_first, in_second)),
      m_firstHasBookmark(false),
      m_secondHasBookmark(false),
      m_lastReturned(LBR_NONE),
      m_firstBookmark(nullptr),
      m_secondBookmark(nullptr),
      m_comparator(GetBookmarkComparator())
{
    if (in_first->GetBookmarkComparator()->GetBookmarkSize() !=
        GetBookmarkComparatorHelper(in_second.Get())->GetBookmarkSize())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    m_first = Sorted(std::move(in_first), in_context, in_compress);
    m_second = Sorted(std::move(in_second), in_context, in_compress);
    m_firstRun.m_isOffered = m_first->HoldsBookmarksInRuns();
    m_secondRun.m_isOffered = m_second->HoldsBookmarksInRuns();
}

ETBookmarkSourceSetOperation::~ETBookmarkSourceSetOperation() = default;

ETNode* ETBookmarkSourceSetOperation::GetChild(size_t in_index)
{
    switch (in_index)
    {
    case 0:
        return m_first.Get();
    case 1:
        return m_second.Get();
    default:
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

void ETBookmarkSourceSetOperation::MoveChild(ETBookmarkSource& io_child, Run& io_run, bool& out_hasBookmark,
                                             const unsigned char*& out_bookmark)
{
    if (0 != io_run.m_taken)
    {
        io_child.SkipAhead(io_run.m_taken);
        io_run.m_taken = 0;
    }
    out_hasBookmark = io_child.MoveNext();
    out_bookmark = out_hasBookmark ? io_child.GetBookmark() : nullptr;
    io_run.m_ahead = (out_hasBookmark && io_run.m_isOffered) ? io_child.GetBookmarksAhead(io_run.m_stride) : 0;
}

void ETBookmarkSourceSetOperation::Open()
{
    m_firstRun.Clear();
    m_secondRun.Clear();
    m_first->Open();
    MoveFirst();
    m_second->Open();
    MoveSecond();
}

void ETBookmarkSourceSetOperation::Close()
{
    m_firstRun.Clear();
    m_secondRun.Clear();
    m_first->Close();
    m_second->Close();
    m_bookmark = nullptr;
    m_lastReturned = LBR_NONE;
}

bool ETBookmarkSourceSetOperation::Reset()
{
    // The children go back to their starts: steps of the old runs are void.
    m_firstRun.Clear();
    m_secondRun.Clear();
    const bool firstChanged = m_first->Reset();
    MoveFirst();
    const bool secondChanged = m_second->Reset();
    MoveSecond();
    m_bookmark = nullptr;
    m_lastReturned = LBR_NONE;
    return firstChanged || secondChanged;
}

void ETBookmarkSourceSetOperation::ThrowInvalidChoice()
{
    SETHROW_INVALID_ARG_IN(SOURCE);
}

ET_DEFINE_NODE_OPERATIONS(ETBookmarkSourceIntersection, ET_NT_BMS_INTERSECTION, VisitBookmarkSourceIntersection)

ETBookmarkSourceIntersection::ETBookmarkSourceIntersection(Support::AutoPtr<ETBookmarkSource> in_first,
                                                           Support::AutoPtr<ETBookmarkSource> in_second,
                                                           const DSIExtExecutorContext& in_context, bool in_compress)
    : ETBookmarkSourceSetOperation(std::move(in_first), std::move(in_second), in_context, in_compress),
      m_plainOrder(PlainOrderOf(*m_comparator)),
      m_bookmarkSize(m_comparator->GetBookmarkSize())
{
}

ETBookmarkSourceIntersection::~ETBookmarkSourceIntersection() = default;

ETBookmarkSourceIntersection::PlainOrder
ETBookmarkSourceIntersection::PlainOrderOf(const IBookmarkComparator& in_comparator)
{
    const IBookmarkComparator::BookmarkOrder order = in_comparator.GetBookmarkOrder();
    if (IBookmarkComparator::BO_BYTES == order)
    {
        return PO_BYTES;
    }
    if ((IBookmarkComparator::BO_SIGNED_INTEGER != order) && (IBookmarkComparator::BO_UNSIGNED_INTEGER != order))
    {
        return PO_COMPARATOR;
    }
    const bool isSigned = (IBookmarkComparator::BO_SIGNED_INTEGER == order);
    switch (in_comparator.GetBookmarkSize())
    {
    case 1:
        return isSigned ? PO_INT8 : PO_UINT8;
    case 2:
        return isSigned ? PO_INT16 : PO_UINT16;
    case 4:
        return isSigned ? PO_INT32 : PO_UINT32;
    case 8:
        return isSigned ? PO_INT64 : PO_UINT64;
    default:
        return PO_COMPARATOR;
    }
}

bool ETBookmarkSourceIntersection::MoveNext()
{
    // Both sides of the last match are used up by it.
    if (LBR_NONE != m_lastReturned)
    {
        MoveFirst();
        MoveSecond();
    }
    switch (m_plainOrder)
    {
    case PO_BYTES:
        return MoveToMatch(ByteOrder{m_bookmarkSize});
    case PO_UINT8:
        return MoveToMatch(IntegerOrder<uint8_t>());
    case PO_UINT16:
        return MoveToMatch(IntegerOrder<uint16_t>());
    case PO_UINT32:
        return MoveToMatch(IntegerOrder<uint32_t>());
    case PO_UINT64:
        return MoveToMatch(IntegerOrder<uint64_t>());
    case PO_INT8:
        return MoveToMatch(IntegerOrder<int8_t>());
    case PO_INT16:
        return MoveToMatch(IntegerOrder<int16_t>());
    case PO_INT32:
        return MoveToMatch(IntegerOrder<int32_t>());
    case PO_INT64:
        return MoveToMatch(IntegerOrder<int64_t>());
    case PO_COMPARATOR:
        break;
    }
    return MoveToMatch(ComparatorOrder{m_comparator});
}

template <typename Order>
bool ETBookmarkSourceIntersection::MoveToMatch(const Order& in_order)
{
    while (m_firstHasBookmark && m_secondHasBookmark)
    {
        // Steps within the children's runs use locals only; a child is
        // called when its run ends.
        const unsigned char* first = m_firstBookmark;
        const unsigned char* second = m_secondBookmark;
        size_t firstAhead = m_firstRun.m_ahead;
        size_t secondAhead = m_secondRun.m_ahead;
        int32_t order = 0;
        for (;;)
        {
            order = in_order(first, second);
            if (order < 0)
            {
                if (0 == firstAhead)
                {
                    break;
                }
                first += m_firstRun.m_stride;
                --firstAhead;
            }
            else if (order > 0)
            {
                if (0 == secondAhead)
                {
                    break;
                }
                second += m_secondRun.m_stride;
                --secondAhead;
            }
            else
            {
                break;
            }
        }
        m_firstRun.m_taken += m_firstRun.m_ahead - firstAhead;
        m_firstRun.m_ahead = firstAhead;
        m_firstBookmark = first;
        m_secondRun.m_taken += m_secondRun.m_ahead - secondAhead;
        m_secondRun.m_ahead = secondAhead;
        m_secondBookmark = second;
        if (0 == order)
        {
            SetReturnedBookmark(LBR_FIRST);
            return true;
        }
        if (order < 0)
        {
            MoveFirst();
        }
        else
        {
            MoveSecond();
        }
    }
    SetReturnedBookmark(LBR_NONE);
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
