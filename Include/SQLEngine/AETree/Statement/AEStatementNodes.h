#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AEDeclaredNodeClasses.h"
#include "SQLEngine/AETree/AEOperandNodeClass.h"
#include "SQLEngine/AETree/AEQuinaryExprT.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AETernaryExprT.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Tavro {
namespace SQLEngine {

// The DDL, DML and procedure-call statements over their operands, in the
// order the node templates give them; what they carry beyond (names, column
// definitions) comes with the statement rules.
using AETerminalRowCountStatement = AETerminalExprT<AERowCountStatement>;
using AERowCountFromRelation = AEUnaryExprT<AERowCountStatement, AERelationalExpr>;
using AERowCountOnTable = AEUnaryExprT<AERowCountStatement, AETable>;
using AEProcedureCallBase = AEUnaryExprT<AEStatement, AEProcedure>;
using AEInsertBase = AEBinaryExprT<AERowCountStatement, AETable, AERelationalExpr>;
using AESearchedDeleteBase = AEBinaryExprT<AERowCountStatement, AETable, AEBooleanExpr>;
using AEModifiedRowsBase = AEBinaryExprT<AEStatement, AEValueList, AERowCountStatement>;
using AESearchedUpdateBase = AETernaryExprT<AERowCountStatement, AETable, AESetClauseList, AEBooleanExpr>;
using AEMergeBase =
    AEQuinaryExprT<AERowCountStatement, AETable, AERelationalExpr, AEBooleanExpr, AESetClauseList, AEValueList>;

AE_DECLARE_OPERAND_NODE_CLASS(AECreateIndex, AETerminalRowCountStatement)
AE_DECLARE_OPERAND_NODE_CLASS(AECreateTable, AETerminalRowCountStatement)
AE_DECLARE_OPERAND_NODE_CLASS(AEDropIndex, AETerminalRowCountStatement)
AE_DECLARE_OPERAND_NODE_CLASS(AEDropTable, AETerminalRowCountStatement)
AE_DECLARE_OPERAND_NODE_CLASS(AECreateTableAsSelect, AERowCountFromRelation)
AE_DECLARE_OPERAND_NODE_CLASS(AEInsertDefaults, AERowCountOnTable)
AE_DECLARE_OPERAND_NODE_CLASS(AEProcedureCall, AEProcedureCallBase)
// Table, then the rows inserted.
AE_DECLARE_OPERAND_NODE_CLASS(AEInsert, AEInsertBase)
// Table, then the condition.
AE_DECLARE_OPERAND_NODE_CLASS(AESearchedDelete, AESearchedDeleteBase)
// The columns returned, then the statement whose rows they come from.
AE_DECLARE_OPERAND_NODE_CLASS(AEModifiedRows, AEModifiedRowsBase)
// Table, set-clause list, condition.
AE_DECLARE_OPERAND_NODE_CLASS(AESearchedUpdate, AESearchedUpdateBase)
AE_DECLARE_OPERAND_NODE_CLASS(AESearchedUpsert, AESearchedUpdateBase)
// Table, relational expression, condition, set-clause list, value list.
AE_DECLARE_OPERAND_NODE_CLASS(AEMerge, AEMergeBase)

} // namespace SQLEngine
} // namespace Tavro
