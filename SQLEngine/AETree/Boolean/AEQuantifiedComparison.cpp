/*
 * Builds the node that compares a left value list with the columns of a query under an operator
 * and a quantifier. Its metadata comes from the first left entry and the first query column, with
 * the coercion handler asked before the built-in rules. The constructor and UpdateMetadata share
 * one routine for this, which works with the context stored at construction.
 */
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"

#include "AEComparedEntries.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/DSIExtCoercionHandler.h"

namespace Tavro {
namespace SQLEngine {

AEQuantifiedComparison::AEQuantifiedComparison(DSIExtDataEngineContext* in_context, SEComparisonType in_operator,
                                               SEQuantifierType in_quantifier, Support::AutoPtr<AEValueList> in_left,
                                               Support::AutoPtr<AERelationalExpr> in_right)
    : AEQuantifiedComparisonOperands(std::move(in_left), std::move(in_right)),
      m_context(in_context),
      m_operator(in_operator),
      m_quantifier(in_quantifier)
{
    TAVRO_ASSERT(in_context);
    InitializeMetadata();
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEQuantifiedComparison, AE_NT_BX_QUANTIFIEDCOMPARISON, VisitQuantifiedComparison)

Support::tavro_wstring AEQuantifiedComparison::GetLogString() const
{
    return Support::tavro_wstring("AEQuantifiedComparison: ") + SEGetStringForComparisonType(m_operator);
}

// The base comparison has to succeed before the downcast, which assumes the same kind of node.
bool AEQuantifiedComparison::IsEqual(const AENode* in_another) const
{
    if (!AENode::IsEqual(in_another))
    {
        return false;
    }
    const AEQuantifiedComparison* other = static_cast<const AEBooleanExpr*>(in_another)->GetAsQuantifiedComparison();
    return (m_operator == other->m_operator) && (m_quantifier == other->m_quantifier);
}

void AEQuantifiedComparison::UpdateMetadata(DSIExtDataEngineContext&) { InitializeMetadata(); }

void AEQuantifiedComparison::InitializeMetadata()
{
    AEValueExpr* left = GetLeftOperand()->GetChild(0);
    AERelationalExpr* query = GetRightOperand()->GetChild(0)->GetAsRelationalExpr();
    const uint16_t columnCount = query->GetColumnCount();
    // Entry 0 of the types, sizes and column metadata is read below, so a query without columns
    // has to be refused first.
    if (0 == columnCount)
    {
        AETHROW_INVALID_AET();
    }
    AEComparedEntries columns(columnCount);
    columns.AddColumnsOf(*query);

    ICoercionHandler& handler = CoercionHandlerOf(*m_context);
    DSI::DSIColumnMetadata* rightColumnMetadata = &columns.GetColumnMetadata(0);
    Support::AutoPtr<Support::SqlTypeMetadata> type = handler.CoerceComparisonType(
        left->GetMetadata(), columns.GetTypes()[0], left->GetColumnSize(), columns.GetSizes()[0]);
    if (type.IsNull())
    {
        type = columns.CoerceType(*left, rightColumnMetadata);
    }
    // Widening may change the type, so it comes before the column metadata is coerced from that
    // type.
    AEMetadataUtils::WidenForCharacterMarkers({left}, type);
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata = left->GetColumnMetadata()->Clone();
    CoerceComparedColumnMetadata(handler, *type, *left->GetColumnMetadata(), *rightColumnMetadata, *columnMetadata);
    // Both results are stored only after every step has succeeded, so a failed update leaves the
    // earlier metadata in place.
    SetMetadata(type.Detach());
    SetColumnMetadata(columnMetadata.Detach());
}

} // namespace SQLEngine
} // namespace Tavro
