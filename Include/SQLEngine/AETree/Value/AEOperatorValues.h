#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AEOperandNodeClass.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// The value nodes whose behaviour beyond their operands (result types,
// function identities) comes with the value metadata rules.
using AEBinaryValueExpr = AEBinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, Support::SharedPtr<AEValueExpr>,
                                        Support::SharedPtr<AEValueExpr>>;
using AESearchedWhenBase =
    AEBinaryExprT<AEValueExpr, AEBooleanExpr, AEValueExpr, Support::AutoPtr<AEBooleanExpr>, Support::SharedPtr<AEValueExpr>>;
using AEValueSubQueryBase = AEUnaryExprT<AEValueExpr, AERelationalExpr>;
using AETerminalValueExpr = AETerminalExprT<AEValueExpr>;

// Arithmetic: left operand (child 0) and right operand (child 1).
AE_DECLARE_OPERAND_NODE_CLASS(AEAdd, AEBinaryValueExpr)
AE_DECLARE_OPERAND_NODE_CLASS(AESubtract, AEBinaryValueExpr)
AE_DECLARE_OPERAND_NODE_CLASS(AEMultiply, AEBinaryValueExpr)
AE_DECLARE_OPERAND_NODE_CLASS(AEDivide, AEBinaryValueExpr)
// WHEN value THEN result of a simple CASE; WHEN condition THEN result of a searched one.
AE_DECLARE_OPERAND_NODE_CLASS(AESimpleWhenClause, AEBinaryValueExpr)
AE_DECLARE_OPERAND_NODE_CLASS(AESearchedWhenClause, AESearchedWhenBase)
// A subquery used as a value.
AE_DECLARE_OPERAND_NODE_CLASS(AEValueSubQuery, AEValueSubQueryBase)
// DEFAULT as a value, and COUNT(*).
AE_DECLARE_OPERAND_NODE_CLASS(AEDefault, AETerminalValueExpr)
AE_DECLARE_OPERAND_NODE_CLASS(AECountStarAggrFunction, AETerminalValueExpr)

} // namespace SQLEngine
} // namespace Tavro
