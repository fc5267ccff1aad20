#pragma once

#include "SQLEngine/AETree/AENode.h"

namespace Tavro {
namespace SQLEngine {

// Base of conditions (filters, join conditions, predicates).
class AEBooleanExpr : public AENode
{
public:
    bool IsBooleanExpr() const override { return true; }
    AEBooleanExpr* GetAsBooleanExpr() override { return this; }
    const AEBooleanExpr* GetAsBooleanExpr() const override { return this; }
};

} // namespace SQLEngine
} // namespace Tavro
