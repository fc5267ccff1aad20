/*
 * Models an IN predicate, whose right operand is either a value list or a subquery. Both forms are
 * reduced to the same set of entries, from which InitializeMetadata derives one type for comparing
 * the left value with them all. The constructor first settles untyped values, and UpdateMetadata
 * repeats the derivation later. As in AEComparison, the driver's handler is asked before the
 * engine's rules apply.
 */
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"

#include "AEComparedEntries.h"
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/DSIExtCoercionHandler.h"

namespace Tavro {
namespace SQLEngine {

namespace {

// The right side's elements: the values of a list, or the columns of a
// subquery's query.
AEComparedEntries EntriesOf(AENode& in_right)
{
    // The list must be told from a subquery first, as their entries come from different places;
    // another node type makes the tree invalid.
    if (AE_NT_VALUELIST == in_right.GetNodeType())
    {
        AEValueList& list = *in_right.GetAsValueList();
        const size_t count = list.GetChildCount();
        AEComparedEntries entries(count);
        for (size_t index = 0; index < count; ++index)
        {
            entries.Add(*list.GetChild(index));
        }
        return entries;
    }
    if (AE_NT_RX_SUBQUERY != in_right.GetNodeType())
    {
        AETHROW_INVALID_AET();
    }
    // The subquery node wraps the relational expression as its first child, and its columns become
    // the entries.
    AERelationalExpr& query = *in_right.GetChild(0)->GetAsRelationalExpr();
    const uint16_t columnCount = query.GetColumnCount();
    TAVRO_ASSERT(0 < columnCount);
    AEComparedEntries entries(columnCount);
    entries.AddColumnsOf(query);
    return entries;
}

// The tested value and the values of a list; a subquery's columns are no
// markers.
std::vector<AEValueExpr*> ListedValues(AEValueExpr& in_left, AENode& in_right)
{
    // The tested value goes first, so for a subquery the result holds it alone.
    std::vector<AEValueExpr*> values{&in_left};
    if (AE_NT_VALUELIST == in_right.GetNodeType())
    {
        AEValueList& list = *in_right.GetAsValueList();
        for (size_t index = 0; index < list.GetChildCount(); ++index)
        {
            values.push_back(list.GetChild(index));
        }
    }
    return values;
}

} // namespace

AEInPredicate::AEInPredicate(DSIExtDataEngineContext* in_context, Support::AutoPtr<AEValueList> in_left,
                             Support::AutoPtr<AENode> in_right)
    : AEInPredicateOperands(std::move(in_left), std::move(in_right)), m_context(in_context)
{
    TAVRO_ASSERT(in_context);
    // As a comparison does: a CASE of markers among the values is typed by
    // the others now.
    for (AEValueExpr* value : ListedValues(*GetLeftOperand()->GetChild(0), *GetRightOperand()))
    {
        // Has to finish before InitializeMetadata, which reads the types of these same values.
        RetypeUntypedValueInPlace(*value);
    }
    InitializeMetadata();
}

AE_DEFINE_NODE_OPERATIONS(AEInPredicate, AE_NT_BX_IN, VisitInPredicate)

void AEInPredicate::UpdateMetadata(DSIExtDataEngineContext&) { InitializeMetadata(); }

void AEInPredicate::InitializeMetadata()
{
    AEValueExpr* left = GetLeftOperand()->GetChild(0);
    // Collected anew on each call, so a later update sees the current types of the operands.
    const AEComparedEntries entries = EntriesOf(*GetRightOperand());
    TAVRO_ASSERT(!entries.IsEmpty());

    ICoercionHandler& handler = CoercionHandlerOf(*m_context);
    // The first entry stands for the right side unless CoerceType picks another. If the handler
    // supplies the type, the first entry's column metadata is used.
    DSI::DSIColumnMetadata* rightColumnMetadata = &entries.GetColumnMetadata(0);
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        handler.CoerceInType(left->GetMetadata(), entries.GetTypes(), left->GetColumnSize(), entries.GetSizes());
    if (type.IsNull())
    {
        // With entries SQL_INTEGER and SQL_DECIMAL the merged type is SQL_DECIMAL, and
        // rightColumnMetadata moves to the second entry.
        type = entries.CoerceType(*left, rightColumnMetadata);
    }
    AEMetadataUtils::WidenForCharacterMarkers(ListedValues(*left, *GetRightOperand()), type);
    // Begins with fresh column metadata, unlike a comparison, which begins with a copy of the left
    // side's.
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata());
    CoerceComparedColumnMetadata(handler, *type, *left->GetColumnMetadata(), *rightColumnMetadata, *columnMetadata);
    // Handed over last, so a failed coercion leaves the node's earlier metadata untouched.
    SetMetadata(type.Detach());
    SetColumnMetadata(columnMetadata.Detach());
}

} // namespace SQLEngine
} // namespace Tavro
