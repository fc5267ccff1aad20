#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AEDeclaredNodeClasses.h"
#include "SQLEngine/AETree/AEOperandNodeClass.h"
#include "SQLEngine/AETree/AEQuinaryExprT.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AETernaryExprT.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

// The kind of statement a class reports to the application.
#define AE_STATEMENT_SQL_INFO(Info)                                        \
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override         \
    {                                                                       \
        return DSI::ExecutedSQLInfo::Info;                                  \
    }

// A statement class answering its own cast and its statement kind.
#define AE_DECLARE_STATEMENT_NODE_CLASS(Class, Base, Downcast, Info) \
    AE_DECLARE_OPERAND_NODE_CLASS_WITH(Class, Base, AE_STATEMENT_DOWNCAST_TO_SELF(Class, Downcast) AE_STATEMENT_SQL_INFO(Info))

namespace Tavro {
namespace SQLEngine {

// The DDL, MERGE and procedure-call statements over their operands, in the
// order the node templates give them; what they carry beyond (names, column
// definitions) comes with the statement rules.
using AETerminalRowCountStatement = AETerminalExprT<AERowCountStatement>;
using AERowCountFromRelation = AEUnaryExprT<AERowCountStatement, AERelationalExpr>;
using AERowCountOnTable = AEUnaryExprT<AERowCountStatement, AETable>;
using AEProcedureCallBase = AEUnaryExprT<AEStatement, AEProcedure>;
using AEMergeBase =
    AEQuinaryExprT<AERowCountStatement, AETable, AERelationalExpr, AEBooleanExpr, AESetClauseList, AEValueList>;

AE_DECLARE_STATEMENT_NODE_CLASS(AECreateIndex, AETerminalRowCountStatement, GetAsCreateIndex, CREATE_INDEX)
AE_DECLARE_STATEMENT_NODE_CLASS(AECreateTable, AETerminalRowCountStatement, GetAsCreateTable, CREATE_TABLE)
AE_DECLARE_STATEMENT_NODE_CLASS(AEDropIndex, AETerminalRowCountStatement, GetAsDropIndex, DROP_INDEX)
AE_DECLARE_STATEMENT_NODE_CLASS(AEDropTable, AETerminalRowCountStatement, GetAsDropTable, DROP_TABLE)
AE_DECLARE_STATEMENT_NODE_CLASS(AECreateTableAsSelect, AERowCountFromRelation, GetAsCreateTableAsSelect, CREATE_TABLE)
AE_DECLARE_STATEMENT_NODE_CLASS(AEInsertDefaults, AERowCountOnTable, GetAsInsertDefaults, INSERT)
AE_DECLARE_OPERAND_NODE_CLASS_WITH(AEProcedureCall, AEProcedureCallBase, AE_STATEMENT_SQL_INFO(CALL))
// Table, relational expression, condition, set-clause list, value list.
AE_DECLARE_STATEMENT_NODE_CLASS(AEMerge, AEMergeBase, GetAsMerge, UNKNOWN_STATEMENT)

} // namespace SQLEngine
} // namespace Tavro
