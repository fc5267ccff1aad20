#pragma once

#include "SQLEngine/AETree/AEQueryOperation.h"

namespace Tavro {
namespace SQLEngine {

// Base of relations (tables, joins, selections, projections).
class AERelationalExpr : public AEQueryOperation
{
public:
    bool IsRelationalExpr() const override { return true; }
    AERelationalExpr* GetAsRelationalExpr() override { return this; }
    const AERelationalExpr* GetAsRelationalExpr() const override { return this; }
};

// A relation with a correlation name that column references resolve to.
class AENamedRelationalExpr : public AERelationalExpr
{
};

} // namespace SQLEngine
} // namespace Tavro
