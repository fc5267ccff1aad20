#pragma once

#include "SQLEngine/DSIExtResultSet.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEBinaryRelationalExpr;
class AENamedRelationalExpr;
class AENode;
class AERelationalExpr;
class AETable;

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

} // namespace SQLEngine
} // namespace Tavro
