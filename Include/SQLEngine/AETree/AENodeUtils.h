#pragma once

namespace Tavro {
namespace SQLEngine {

class AENode;
class AEBinaryRelationalExpr;
class AEUnaryRelationalExpr;

// Predicates over algebraic-tree nodes shared by the semantic checks and the
// tree's rewriting. A null node is the caller's error: the process ends.

// A relational or value subquery.
bool IsSubQuery(const AENode* in_node);

// An inner or outer join, or a cross join.
bool IsJoin(const AENode* in_node);

// A relation with an exposed name (a table, a derived table, a pivot).
bool IsNamedRelationalExpr(const AENode* in_node);

// A left, right or full outer join; an inner join and every other node are not.
bool IsOuterJoin(const AENode* in_node);

// A relation over one relational operand (selection, projection, aggregation,
// DISTINCT, sort, TOP); a derived table, a pivot or an unpivot is not.
bool IsUnaryRelationalExpr(const AENode* in_node);

// A relation over two relational operands: the joins and the set operations.
bool IsBinaryRelationalExpr(const AENode* in_node);

// The node cast, where its kind is already established.
AEUnaryRelationalExpr* GetAsUnaryRelationalExpr(AENode* in_node);
AEBinaryRelationalExpr* GetAsBinaryRelationalExpr(AENode* in_node);

} // namespace SQLEngine
} // namespace Tavro
