#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AEOperandNodeClass.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Tavro {
namespace SQLEngine {

// The value nodes whose behaviour beyond their operands (result types,
// function identities) comes with the value metadata rules.
using AESearchedWhenBase =
    AEBinaryExprT<AEValueExpr, AEBooleanExpr, AEValueExpr, Support::AutoPtr<AEBooleanExpr>, Support::SharedPtr<AEValueExpr>>;
using AEValueSubQueryBase = AEUnaryExprT<AEValueExpr, AERelationalExpr>;
using AETerminalValueExpr = AETerminalExprT<AEValueExpr>;
using AEBooleanValueExprBase = AEUnaryExprT<AEValueExpr, AEBooleanExpr>;
using AENativeValueExprBase = AEUnaryExprT<AEValueExpr, AEValueList>;

// WHEN value THEN result of a simple CASE; WHEN condition THEN result of a searched one.
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AESimpleWhenClause, AEBinaryValueOperands, GetAsSimpleWhenClause)
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AESearchedWhenClause, AESearchedWhenBase, GetAsSearchedWhenClause)
// A subquery used as a value.
AE_DECLARE_OPERAND_NODE_CLASS(AEValueSubQuery, AEValueSubQueryBase)
// A search condition (child 0) standing where a value is expected.
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AEBooleanValueExpr, AEBooleanValueExprBase, GetAsBooleanValueExpr)
// A value in the server's own dialect; child 0 the values of its passing clause.
AE_DECLARE_OPERAND_NODE_CLASS(AENativeValueExpr, AENativeValueExprBase)
// The aggregates: COUNT(*), the engine's own over one operand (child 0), and
// those the driver supplies over one operand.
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AECountStarAggrFunction, AETerminalValueExpr, GetAsCountStarAggrFunction)
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AEAggrFunction, AEUnaryValueExpr, GetAsAggrFunction)
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AECustomAggregateFn, AEUnaryValueExpr, GetAsCustomAggregateFn)

} // namespace SQLEngine
} // namespace Tavro
