/*
 * Adds a row limit to a sort and shows its values as further children: the operand is child 0, the
 * top value child 1 and the optional skip value child 2. GetChildCount and GetChild must agree on
 * that layout, since tree walks rely on both. Each constructor attaches the limit to the node, and
 * the destructor releases it.
 */
#include "SQLEngine/AETree/AETopNSort.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

using Support::SharedPtr;

namespace {

const char* const TOP_N_SORT_SOURCE_PATH = "AETree/AETopNSort";
constexpr size_t TOP_INDEX = 1;
constexpr size_t SKIP_INDEX = 2;

} // namespace

AETopNSort::AETopNSort(Support::AutoPtr<AERelationalExpr> in_operand, SharedPtr<AEValueExpr> in_topValue,
                       bool in_isPercent, Support::AutoPtr<std::vector<SESortSpec>> in_sortSpecs,
                       uint16_t in_restrictedColumnCount)
    : AESort(std::move(in_operand), std::move(in_sortSpecs), in_restrictedColumnCount),
      m_limit(SharedPtr<AEValueExpr>(), std::move(in_topValue), in_isPercent)
{
    m_limit.AttachTo(this);
}

AETopNSort::AETopNSort(Support::AutoPtr<AERelationalExpr> in_operand, SharedPtr<AEValueExpr> in_skipValue,
                       SharedPtr<AEValueExpr> in_topValue, Support::AutoPtr<std::vector<SESortSpec>> in_sortSpecs,
                       uint16_t in_restrictedColumnCount)
    : AESort(std::move(in_operand), std::move(in_sortSpecs), in_restrictedColumnCount),
      m_limit(std::move(in_skipValue), std::move(in_topValue), false)
{
    m_limit.AttachTo(this);
}

AETopNSort::AETopNSort(const AETopNSort& in_other) : AESort(in_other), m_limit(in_other.m_limit)
{
    // The new node attaches its own copy of the limit, which pairs with the release in its
    // destructor.
    m_limit.AttachTo(this);
}

AETopNSort::~AETopNSort()
{
    // The destructor's body runs before the members are destroyed, so the limit still exists at
    // this point.
    m_limit.ReleaseFrom(this);
}

AE_DEFINE_NODE_OPERATIONS(AETopNSort, AE_NT_TOPNSORT, VisitTopNSort)

size_t AETopNSort::GetChildCount() const
{
    // SKIP_INDEX doubles as the count without a skip value: 2 for operand and top, 3 once a skip
    // value is present.
    return (nullptr == m_limit.GetSkipValueExpr()) ? SKIP_INDEX : (SKIP_INDEX + 1);
}

AENode* AETopNSort::GetChild(size_t in_index)
{
    // Casting const away is sound here because the call came through a non-const node.
    return const_cast<AENode*>(static_cast<const AETopNSort*>(this)->GetChild(in_index));
}

const AENode* AETopNSort::GetChild(size_t in_index) const
{
    if (TOP_INDEX == in_index)
    {
        return m_limit.GetTopValueExpr();
    }
    if (SKIP_INDEX == in_index)
    {
        // Index 2 is valid only while a skip value exists. A loop bounded by GetChildCount does
        // not get here without one.
        if (nullptr == m_limit.GetSkipValueExpr())
        {
            SETHROW_INVALID_ARG_IN(TOP_N_SORT_SOURCE_PATH);
        }
        return m_limit.GetSkipValueExpr();
    }
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(TOP_N_SORT_SOURCE_PATH);
    }
    return GetOperand();
}

} // namespace SQLEngine
} // namespace Tavro
