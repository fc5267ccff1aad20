// The statements the generic generator writes: queries, searched DELETE and
// UPDATE with their SET clauses, and CREATE TABLE ... AS. Every other
// statement kind, and the DEFAULT value marker, is refused.
#include "driver/SQLizer/SQLizerBase.h"

#include "SQLizerNarrowText.h"

#include "driver/SQLizer/SQLizerKeywords.h"
#include "driver/SQLizer/SQLizerStateManager.h"

#include "driver/SQLizer/SQLizerNodeClasses.h"

namespace Tavro {
namespace SQLizer {

using namespace SQLEngine;

namespace {

// The builder gives a DELETE or UPDATE without WHERE an always-true
// condition, which is written as no condition.
bool IsCondition(const AENode* in_condition)
{
    return (nullptr != in_condition) && (AE_NT_BX_BOOLEANTRUE != in_condition->GetNodeType());
}

} // namespace

void SQLizerBase::HandleQuery(AEQuery* in_node, std::string& io_out)
{
    io_out = TextOf(in_node->GetChild(0));
}

void SQLizerBase::HandleSearchedDelete(AESearchedDelete* in_node, std::string& io_out)
{
    // Columns of the statement are written by name alone in this state.
    GetStateManager().EnterState(SQLIZER_STATE_DML_STATEMENT);
    io_out += "DELETE FROM ";
    // Written directly, so that the target gets no correlation name.
    HandleTable(in_node->GetChild(0)->GetAsRelationalExpr()->GetAsTable(), io_out);
    AENode* condition = in_node->GetChild(1);
    if (IsCondition(condition))
    {
        io_out += " WHERE ";
        AppendTextOf(condition, io_out);
    }
    GetStateManager().LeaveCurrentState();
}

void SQLizerBase::HandleSearchedUpdate(AESearchedUpdate* in_node, std::string& io_out)
{
    GetStateManager().EnterState(SQLIZER_STATE_DML_STATEMENT);
    io_out += "UPDATE ";
    HandleTable(in_node->GetChild(0)->GetAsRelationalExpr()->GetAsTable(), io_out);
    io_out += ' ';
    AppendTextOf(in_node->GetChild(1), io_out);
    AENode* condition = in_node->GetChild(2);
    if (IsCondition(condition))
    {
        io_out += " WHERE ";
        AppendTextOf(condition, io_out);
    }
    GetStateManager().LeaveCurrentState();
}

void SQLizerBase::HandleSetClauseList(AESetClauseList* in_node, std::string& io_out)
{
    GetStateManager().EnterState(SQLIZER_STATE_SET_CLAUSE_LIST);
    for (size_t index = 0; index < in_node->GetChildCount(); ++index)
    {
        io_out += (0 == index) ? " SET " : ", ";
        AppendTextOf(in_node->GetChild(index), io_out);
    }
    GetStateManager().LeaveCurrentState();
}

void SQLizerBase::HandleSetClause(AESetClause* in_node, std::string& io_out)
{
    AppendTextOf(in_node->GetChild(0), io_out);
    io_out += " = ";
    AppendTextOf(in_node->GetChild(1), io_out);
}

void SQLizerBase::HandleCreateTableAs(AECreateTableAsSelect* in_node, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    std::string query = TextOf(in_node->GetChild(0));
    std::string name = NarrowText(in_node->GetTableName());
    QuoteIdentifier(name);
    std::string schema = NarrowText(in_node->GetSchemaName());
    if (!schema.empty())
    {
        // The server takes no catalog here.
        QuoteIdentifier(schema);
        name = schema + "." + name;
    }
    io_out += keywords.PS_CREATETABLE_STR + " " + name + " " + keywords.PS_AS_STR + " " + query;
}

// Statement kinds the generic generator has no text for.
#define SQLIZER_REFUSED_HANDLER_LIST(X)       \
    X(AEAlterTable, HandleAlterTable)         \
    X(AECreateIndex, HandleCreateIndex)       \
    X(AECreateTable, HandleCreateTable)       \
    X(AECreateView, HandleCreateView)         \
    X(AEDropIndex, HandleDropIndex)           \
    X(AEDropTable, HandleDropTable)           \
    X(AEDropView, HandleDropView)             \
    X(AEGrant, HandleGrant)                   \
    X(AEInsert, HandleInsert)                 \
    X(AEInsertDefaults, HandleInsertDefaults) \
    X(AEProcedure, HandleProcedure)           \
    X(AEProcedureCall, HandleProcedureCall)   \
    X(AERevoke, HandleRevoke)                 \
    X(AESetCatalog, HandleSetCatalog)         \
    X(AESetSchema, HandleSetSchema)           \
    X(AEDefault, HandleDefault)

#define SQLIZER_DEFINE_REFUSED_HANDLER(Class, Handler)                        \
    void SQLizerBase::Handler(SQLEngine::Class* in_node, std::string& io_out) \
    {                                                                         \
        DefaultHandle(in_node, io_out);                                       \
    }
SQLIZER_REFUSED_HANDLER_LIST(SQLIZER_DEFINE_REFUSED_HANDLER)
#undef SQLIZER_DEFINE_REFUSED_HANDLER
#undef SQLIZER_REFUSED_HANDLER_LIST

} // namespace SQLizer
} // namespace Tavro
