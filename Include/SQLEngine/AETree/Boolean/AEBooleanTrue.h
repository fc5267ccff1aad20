#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"

namespace Tavro {
namespace SQLEngine {

// The condition that always holds: it stands where a condition is required
// but none is left (a DELETE or UPDATE without WHERE, a filter the optimizer
// has moved elsewhere). Any two are equivalent.
class AEBooleanTrue : public AETerminalExprT<AEBooleanExpr>
{
public:
    AEBooleanTrue() = default;
    AEBooleanTrue(const AEBooleanTrue&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AEBooleanTrue, GetAsBooleanTrue)
};

} // namespace SQLEngine
} // namespace Tavro
