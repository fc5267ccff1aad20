#pragma once

namespace Tavro {
namespace SQLEngine {

class AENode;
class DSIExtDataEngineContext;

// Removes double negations and pushes every NOT down to the predicates, in
// place, anywhere under the root (subqueries, CASE conditions, join and DML
// conditions included). A comparison of approximate numbers and a predicate
// that is no comparison keep a NOT above them: their negation is not another
// predicate of the same kind (NOT (f < 1.5) differs from f >= 1.5 for NaN).
class AEDeMorgansProcessor
{
public:
    static void apply(DSIExtDataEngineContext& in_context, AENode* in_root);
};

} // namespace SQLEngine
} // namespace Tavro
