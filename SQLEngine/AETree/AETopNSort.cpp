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
      m_topValue(std::move(in_topValue)),
      m_isPercent(in_isPercent)
{
    AEOperandHolders::Reparent(this, m_topValue);
}

AETopNSort::AETopNSort(Support::AutoPtr<AERelationalExpr> in_operand, SharedPtr<AEValueExpr> in_skipValue,
                       SharedPtr<AEValueExpr> in_topValue, Support::AutoPtr<std::vector<SESortSpec>> in_sortSpecs,
                       uint16_t in_restrictedColumnCount)
    : AESort(std::move(in_operand), std::move(in_sortSpecs), in_restrictedColumnCount),
      m_skipValue(std::move(in_skipValue)),
      m_topValue(std::move(in_topValue)),
      m_isPercent(false)
{
    AEOperandHolders::Reparent(this, m_skipValue, m_topValue);
}

AETopNSort::AETopNSort(const AETopNSort& in_other)
    : AESort(in_other),
      m_skipValue(AEOperandHolders::CloneInto(in_other.m_skipValue)),
      m_topValue(AEOperandHolders::CloneInto(in_other.m_topValue)),
      m_isPercent(in_other.m_isPercent)
{
    AEOperandHolders::Reparent(this, m_skipValue, m_topValue);
}

AETopNSort::~AETopNSort()
{
    // The values may live on in their other holders.
    AEOperandHolders::Release(m_topValue, this);
    AEOperandHolders::Release(m_skipValue, this);
}

AE_DEFINE_NODE_OPERATIONS(AETopNSort, AE_NT_TOPNSORT, VisitTopNSort)

size_t AETopNSort::GetChildCount() const
{
    return m_skipValue.IsNull() ? SKIP_INDEX : (SKIP_INDEX + 1);
}

AENode* AETopNSort::GetChild(size_t in_index)
{
    return const_cast<AENode*>(static_cast<const AETopNSort*>(this)->GetChild(in_index));
}

const AENode* AETopNSort::GetChild(size_t in_index) const
{
    if (TOP_INDEX == in_index)
    {
        return m_topValue.Get();
    }
    if (SKIP_INDEX == in_index)
    {
        if (m_skipValue.IsNull())
        {
            SETHROW_INVALID_ARG_IN(TOP_N_SORT_SOURCE_PATH);
        }
        return m_skipValue.Get();
    }
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(TOP_N_SORT_SOURCE_PATH);
    }
    return GetOperand();
}

} // namespace SQLEngine
} // namespace Tavro
