// The conjuncts of a filter, as the index predicate extraction takes them.
#pragma once

#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"

#include <vector>

namespace IndexTesting {

// The operands of nested ANDs, left to right.
inline void CollectConjuncts(Tavro::SQLEngine::AEBooleanExpr* in_condition,
                             std::vector<Tavro::SQLEngine::AEBooleanExpr*>& io_conjuncts)
{
    if (Tavro::SQLEngine::AE_NT_BX_AND == in_condition->GetNodeType())
    {
        CollectConjuncts(in_condition->GetAsAnd()->GetLeftOperand(), io_conjuncts);
        CollectConjuncts(in_condition->GetAsAnd()->GetRightOperand(), io_conjuncts);
        return;
    }
    io_conjuncts.push_back(in_condition);
}

} // namespace IndexTesting
