#include "SQLEngine/Materializer/HHInfoCreator.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtCellComparatorFactory.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/IHasher.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "Materializer/HHInfoCreator";

} // namespace

void HHInfoCreator::CreateInfo(AEStatement&, AERelationalExpr& in_first, AERelationalExpr& in_second,
                               AEBooleanExpr& in_condition, std::vector<AEValueExpr*>& out_firstKeys,
                               std::vector<AEValueExpr*>& out_secondKeys, std::vector<AEComparison*>& out_comparisons,
                               ICellComparatorFactory* in_comparators)
{
    HHInfoCreator(in_first, in_second, in_condition, out_firstKeys, out_secondKeys, out_comparisons, in_comparators);
}

HHInfoCreator::HHInfoCreator(AERelationalExpr& in_first, AERelationalExpr& in_second, AEBooleanExpr& in_condition,
                             std::vector<AEValueExpr*>& out_firstKeys, std::vector<AEValueExpr*>& out_secondKeys,
                             std::vector<AEComparison*>& out_comparisons, ICellComparatorFactory* in_comparators)
    : m_firstRelations(LocateTableExpressions(&in_first)),
      m_secondRelations(LocateTableExpressions(&in_second)),
      m_firstKeys(out_firstKeys),
      m_secondKeys(out_secondKeys),
      m_comparisons(out_comparisons),
      m_comparators(in_comparators)
{
    m_firstKeys.clear();
    m_secondKeys.clear();
    m_comparisons.clear();
    ProcessJoinCondition(&in_condition);
}

AETreeSearcher::RelationSet HHInfoCreator::LocateTableExpressions(AERelationalExpr* in_operand)
{
    TAVRO_ASSERT(in_operand);
    AETreeSearcher::RelationSet relations;
    for (AETreeWalker walker(in_operand); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        // A key's columns name relations of the operand's FROM lists, never
        // one inside a subquery of a condition or a value.
        if (!node->IsRelationalExpr())
        {
            walker.SkipCurSubTree();
            continue;
        }
        switch (node->GetNodeType())
        {
        case AE_NT_RX_CROSSJOIN:
        case AE_NT_RX_JOIN:
        case AE_NT_RX_SUBQUERY:
        case AE_NT_RX_TABLE:
            relations.insert(node->GetAsRelationalExpr());
            break;
        default:
            break;
        }
    }
    return relations;
}

void HHInfoCreator::ProcessJoinCondition(AEBooleanExpr* in_condition)
{
    std::vector<AEBooleanExpr*> pending = {in_condition};
    while (!pending.empty())
    {
        AEBooleanExpr* current = pending.back();
        pending.pop_back();
        const AENodeType type = current->GetNodeType();
        if (AE_NT_BX_AND == type)
        {
            AEAnd* conjunction = current->GetAsAnd();
            TAVRO_ASSERT(conjunction->GetLeftOperand() && conjunction->GetRightOperand());
            // Pushed left first, so the right operand is examined first.
            pending.push_back(conjunction->GetLeftOperand());
            pending.push_back(conjunction->GetRightOperand());
        }
        else if (AE_NT_BX_COMPARISON == type)
        {
            ProcessComparison(*current->GetAsComparison());
        }
        else if (AE_NT_BX_QUANTIFIEDCOMPARISON < type)
        {
            SETHROW_INVALID_OPR_IN("ProcessJoinCondition", SOURCE_PATH);
        }
        // Any other condition (OR, NOT, IN, LIKE, EXISTS, IS NULL, ...) and
        // all below it gives no key.
    }
}

bool HHInfoCreator::IsHashable(AEValueExpr& in_side) const
{
    Support::SqlTypeMetadata* type = in_side.GetMetadata();
    if (type->IsLOBType())
    {
        return false;
    }
    // A driver's user data type on text only names it (a server's VARCHAR
    // beside its STRING): the engine compares such text by its collation as
    // any other, so the collation's hasher agrees with the comparison,
    // unless the driver compares the type itself.
    if (type->IsAnyCharacterType() && (0 != type->GetUserDataType()))
    {
        return (nullptr == m_comparators) || m_comparators->MakeNewCellComparator(type).IsNull();
    }
    return !in_side.CreateHasher(0).IsNull();
}

uint32_t HHInfoCreator::ReferencesOf(AEValueExpr& in_side) const
{
    if (!IsHashable(in_side))
    {
        return REFERENCES_NONE;
    }
    uint32_t references = REFERENCES_NONE;
    if (AETreeSearcher::AreRelationsReferencedInSubTree(m_firstRelations, in_side))
    {
        references |= REFERENCES_LEFT;
    }
    if (AETreeSearcher::AreRelationsReferencedInSubTree(m_secondRelations, in_side))
    {
        references |= REFERENCES_RIGHT;
    }
    return references;
}

void HHInfoCreator::ProcessComparison(AEComparison& in_comparison)
{
    if (SE_COMP_EQ != in_comparison.GetComparisonOp())
    {
        return;
    }
    AEValueExpr* left = in_comparison.GetLeftOperand()->GetChild(0);
    AEValueExpr* right = in_comparison.GetRightOperand()->GetChild(0);
    const uint32_t leftReferences = ReferencesOf(*left);
    const uint32_t rightReferences = ReferencesOf(*right);
    // Each side must read exactly one operand, and not the same one.
    if ((REFERENCES_NONE == leftReferences) || (REFERENCES_NONE == rightReferences) ||
        (0 != (leftReferences & rightReferences)))
    {
        return;
    }
    if (0 == (rightReferences & REFERENCES_RIGHT))
    {
        TAVRO_ASSERT(leftReferences & REFERENCES_RIGHT);
        std::swap(left, right);
    }
    m_firstKeys.push_back(left);
    m_secondKeys.push_back(right);
    m_comparisons.push_back(&in_comparison);
}

} // namespace SQLEngine
} // namespace Tavro
