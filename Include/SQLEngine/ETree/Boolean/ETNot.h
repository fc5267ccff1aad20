#pragma once

#include "SQLEngine/ETree/Boolean/ETUnaryBooleanExpr.h"

namespace Tavro {
namespace SQLEngine {

// NOT: UNKNOWN stays UNKNOWN. IS NOT NULL reaches the tree as NOT over IS NULL.
class ETNot : public ETUnaryBooleanExpr
{
public:
    explicit ETNot(Support::AutoPtr<ETBooleanExpr> in_operand);

    ET_DECLARE_NODE_OPERATIONS();
    ETBoolean Evaluate() override;
};

} // namespace SQLEngine
} // namespace Tavro
