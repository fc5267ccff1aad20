/*
 * Represents a sort over an operand that can also hide trailing columns. A restricted count of 3
 * exposes operand columns 0 to 2, and 0 means that every column is exposed. The sort specs are
 * owned by the node and are validated once, during construction.
 */
#include "SQLEngine/AETree/AESort.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SORT_SOURCE_PATH = "AETree/AESort";

} // namespace

AESort::AESort(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<std::vector<SESortSpec>> in_sortSpecs,
               uint16_t in_restrictedColumnCount)
    : AEUnaryRelationalExpr(std::move(in_operand)),
      m_sortSpecs(std::move(in_sortSpecs)),
      m_restrictedColumnCount(in_restrictedColumnCount)
{
    TAVRO_ASSERT(!m_sortSpecs.IsNull());
    TAVRO_ASSERT(m_restrictedColumnCount <= GetOperand()->GetColumnCount());
    // Comes last because it reads the operand and walks the sort specs, which must both be in
    // place.
    AESemantics::ValidateSortNode(this);
}

AESort::AESort(const AESort& in_other)
    : AEUnaryRelationalExpr(in_other),
      m_sortSpecs(new std::vector<SESortSpec>(*in_other.m_sortSpecs)),
      m_restrictedColumnCount(in_other.m_restrictedColumnCount)
{
}

AE_DEFINE_NODE_OPERATIONS(AESort, AE_NT_SORT, VisitSort)

uint16_t AESort::GetColumnCount() const
{
    return (0 != m_restrictedColumnCount) ? m_restrictedColumnCount : PresentOperand().GetColumnCount();
}

DSI::IColumn* AESort::GetColumn(uint16_t in_index) const
{
    AERelationalExpr& operand = PresentOperand();
    // The limit is the exposed count: with five operand columns restricted to three, index 3 is
    // refused although the operand has it.
    if (in_index >= GetColumnCount())
    {
        SETHROW_INVALID_ARG_IN(SORT_SOURCE_PATH);
    }
    return operand.GetColumn(in_index);
}

} // namespace SQLEngine
} // namespace Tavro
