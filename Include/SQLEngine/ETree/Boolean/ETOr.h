#pragma once

#include "SQLEngine/ETree/Boolean/ETBinaryBooleanExpr.h"

namespace Tavro {
namespace SQLEngine {

// OR: the right side is evaluated only when the left is not TRUE.
class ETOr : public ETBinaryBooleanExpr
{
public:
    ETOr(Support::AutoPtr<ETBooleanExpr> in_left, Support::AutoPtr<ETBooleanExpr> in_right);

    ET_DECLARE_NODE_OPERATIONS();
    ETBoolean Evaluate() override;
};

} // namespace SQLEngine
} // namespace Tavro
