#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AEOperandNodeClass.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"

namespace Tavro {
namespace SQLEngine {

// The value nodes whose behaviour beyond their operands (result types,
// function identities) comes with the value metadata rules.
using AESearchedWhenBase =
    AEBinaryExprT<AEValueExpr, AEBooleanExpr, AEValueExpr, Support::AutoPtr<AEBooleanExpr>, Support::SharedPtr<AEValueExpr>>;
using AETerminalValueExpr = AETerminalExprT<AEValueExpr>;

// WHEN value THEN result of a simple CASE; WHEN condition THEN result of a searched one.
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AESimpleWhenClause, AEBinaryValueOperands, GetAsSimpleWhenClause)
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AESearchedWhenClause, AESearchedWhenBase, GetAsSearchedWhenClause)
// The aggregates: COUNT(*), the engine's own over one operand (child 0), and
// those the driver supplies over one operand.
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AECountStarAggrFunction, AETerminalValueExpr, GetAsCountStarAggrFunction)
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AEAggrFunction, AEUnaryValueExpr, GetAsAggrFunction)
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AECustomAggregateFn, AEUnaryValueExpr, GetAsCustomAggregateFn)

} // namespace SQLEngine
} // namespace Tavro
