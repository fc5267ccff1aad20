#pragma once

#include "SQLEngine/AETree/AEDeclaredNodeClasses.h"
#include "SQLEngine/AETree/AEOperandNodeClass.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Statement/AEDdlStatements.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"
#include "SQLEngine/AETree/Statement/AEMerge.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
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

using AERowCountOnTable = AEUnaryExprT<AERowCountStatement, AETable>;

// INSERT DEFAULT VALUES into its table (child 0). The copy is validated.
AE_DECLARE_STATEMENT_NODE_CLASS(AEInsertDefaults, AERowCountOnTable, GetAsInsertDefaults, INSERT)

} // namespace SQLEngine
} // namespace Tavro
