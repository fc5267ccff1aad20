#pragma once

#include "SQLEngine/ETree/Boolean/ETBinaryBooleanExpr.h"

namespace Tavro {
namespace SQLEngine {

// AND: the right side is evaluated only when the left is not FALSE.
class ETAnd : public ETBinaryBooleanExpr
{
public:
    ETAnd(Support::AutoPtr<ETBooleanExpr> in_left, Support::AutoPtr<ETBooleanExpr> in_right);

    ET_DECLARE_NODE_OPERATIONS();
    ETBoolean Evaluate() override;
};

} // namespace SQLEngine
} // namespace Tavro
