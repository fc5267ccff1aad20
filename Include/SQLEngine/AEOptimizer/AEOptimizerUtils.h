#pragma once

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/Tavro.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEBinaryRelationalExpr;
class AENamedRelationalExpr;
class AENode;
class AERelationalExpr;
class AETable;
class DSIExtOperationHandlerFactory;

// Helpers of the optimizer's passes. Null arguments are the caller's error
// (the process ends).

// The root of the query holding the node: the first node climbing from it
// (itself included) that has no parent or is a subquery.
AENode* AEFindQueryRoot(AENode* in_node);

// The relation as a table; any other kind raises the invalid-argument error.
AETable* AEGetAsTable(AERelationalExpr* in_relation);
AETable* AEGetLeftOperandAsTable(AEBinaryRelationalExpr* in_relation);
AETable* AEGetRightOperandAsTable(AEBinaryRelationalExpr* in_relation);
// The driver table behind the left or right table operand.
Support::SharedPtr<DSIExtResultSet> AEGetLeftTableOperand(AEBinaryRelationalExpr* in_relation);
Support::SharedPtr<DSIExtResultSet> AEGetRightTableOperand(AEBinaryRelationalExpr* in_relation);

// Points every column of the old relation, in the query that holds it, at
// the new relation (same column numbers). The old relation's own subtree is
// left alone.
void AEUpdateColumns(AENamedRelationalExpr* in_oldRelation, AENamedRelationalExpr* in_newRelation);

// Replaces every proxy column for a value of the old relation, in the query
// that holds it, by a column of the new relation with the proxy's number.
void AEReplaceProxyColumns(AERelationalExpr* in_oldRelation, AENamedRelationalExpr* in_newRelation);

// The relation offered to the driver with a fresh pass-down handler: its
// replacement, or nothing when the driver declined.
Support::AutoPtr<AERelationalExpr> AEPassdownRelation(AERelationalExpr* in_relation,
                                                      DSIExtOperationHandlerFactory* in_factory);

// Passes the operand of a one-input operator down first and puts its
// replacement in: true when the operand is then a driver table (or the
// dummy table of a FROM-less query).
template <class Node>
bool AEPassdownOperand(Node* in_node, DSIExtOperationHandlerFactory* in_factory)
{
    TAVRO_ASSERT(in_node && in_factory);
    AERelationalExpr* operand = in_node->GetOperand();
    TAVRO_ASSERT(operand);
    const AENodeType operandType = operand->GetNodeType();
    if ((AE_NT_RX_TABLE == operandType) || (AE_NT_RX_DUMMYTABLE == operandType))
    {
        return true;
    }
    Support::AutoPtr<AERelationalExpr> replacement = AEPassdownRelation(operand, in_factory);
    if (replacement.IsNull())
    {
        return false;
    }
    Support::AutoPtr<AERelationalExpr> former = in_node->TakeOperand();
    in_node->SetOperand(std::move(replacement));
    return AE_NT_RX_TABLE == in_node->GetOperand()->GetNodeType();
}

// The driver table of the operator's operand; an operand of another kind
// raises the invalid-argument error.
template <class Node>
Support::SharedPtr<DSIExtResultSet> AEGetTableOperand(Node* in_node)
{
    TAVRO_ASSERT(in_node);
    return AEGetAsTable(in_node->GetOperand())->GetTable();
}

} // namespace SQLEngine
} // namespace Tavro
