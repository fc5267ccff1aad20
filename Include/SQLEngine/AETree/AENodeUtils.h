#pragma once

namespace Tavro {
namespace SQLEngine {

class AENode;

// Predicates over algebraic-tree nodes shared by the semantic checks and the
// tree's rewriting.

// A relational or value subquery.
bool IsSubQuery(const AENode* in_node);

} // namespace SQLEngine
} // namespace Tavro
