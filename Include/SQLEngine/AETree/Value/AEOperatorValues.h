#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AEOperandNodeClass.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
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
using AEValueSubQueryBase = AEUnaryExprT<AEValueExpr, AERelationalExpr>;
using AEBooleanValueExprBase = AEUnaryExprT<AEValueExpr, AEBooleanExpr>;
using AENativeValueExprBase = AEUnaryExprT<AEValueExpr, AEValueList>;

// A subquery used as a value.
AE_DECLARE_OPERAND_NODE_CLASS(AEValueSubQuery, AEValueSubQueryBase)
// A search condition (child 0) standing where a value is expected.
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AEBooleanValueExpr, AEBooleanValueExprBase, GetAsBooleanValueExpr)
// A value in the server's own dialect; child 0 the values of its passing clause.
AE_DECLARE_OPERAND_NODE_CLASS(AENativeValueExpr, AENativeValueExprBase)

} // namespace SQLEngine
} // namespace Tavro
