#include "SQLEngine/AEBuilder/Statement/AEStatementBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AEProcedureBuilder.h"
#include "SQLEngine/AEBuilder/Statement/AEDdlStatementBuilder.h"
#include "SQLEngine/AEBuilder/Statement/AEDmlStatementBuilder.h"
#include "SQLEngine/AEBuilder/Statement/AEQueryBuilder.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/SESqlEngineException.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/IColumn.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const BASE_SOURCE_PATH = "AEBuilder/Statement/AEStatementBuilderBase";
const char* const SOURCE_PATH = "AEBuilder/Statement/AEStatementBuilder";

using Step = void (AEStatementBuilder::*)(PSNonTerminalParseNode*);

// The statement kinds and the step that builds each; a null step marks the
// kinds refused as operations the engine does not perform.
struct StatementKind
{
    PSNonTerminalType m_kind;
    Step m_step;
};

const StatementKind STATEMENT_KINDS[] = {
    {PS_NT_CREATE_INDEX_STATEMENT, &AEStatementBuilder::BuildDdl},
    {PS_NT_CREATE_TABLE_STATEMENT, &AEStatementBuilder::BuildDdl},
    {PS_NT_CREATE_TABLE_AS_SELECT_STATEMENT, &AEStatementBuilder::BuildDdl},
    {PS_NT_DROP_INDEX_STATEMENT, &AEStatementBuilder::BuildDdl},
    {PS_NT_DROP_TABLE_STATEMENT, &AEStatementBuilder::BuildDdl},
    {PS_NT_DELETE_STATEMENT_SEARCHED, &AEStatementBuilder::BuildDml},
    {PS_NT_INSERT_STATEMENT, &AEStatementBuilder::BuildDml},
    {PS_NT_MERGE_STATEMENT, &AEStatementBuilder::BuildDml},
    {PS_NT_RETURN_ESCAPE, &AEStatementBuilder::BuildDml},
    {PS_NT_UPDATE_STATEMENT_SEARCHED, &AEStatementBuilder::BuildDml},
    {PS_NT_UPSERT_STATEMENT_SEARCHED, &AEStatementBuilder::BuildDml},
    {PS_NT_EXCEPT, &AEStatementBuilder::BuildQuery},
    {PS_NT_EXCEPT_ALL, &AEStatementBuilder::BuildQuery},
    {PS_NT_INTERSECT, &AEStatementBuilder::BuildQuery},
    {PS_NT_INTERSECT_ALL, &AEStatementBuilder::BuildQuery},
    {PS_NT_NATIVE_QUERY, &AEStatementBuilder::BuildQuery},
    {PS_NT_SELECT_STATEMENT, &AEStatementBuilder::BuildQuery},
    {PS_NT_TOP_LEVEL_SELECT_STATEMENT, &AEStatementBuilder::BuildQuery},
    {PS_NT_UNION, &AEStatementBuilder::BuildQuery},
    {PS_NT_UNION_ALL, &AEStatementBuilder::BuildQuery},
    {PS_NT_TABLE_VALUE_LIST, &AEStatementBuilder::BuildTableValueListQuery},
    {PS_NT_PROCEDURE_CALL, &AEStatementBuilder::BuildProcedure},
    {PS_NT_ALTER_TABLE_STATEMENT, nullptr},
    {PS_NT_CREATE_VIEW_STATEMENT, nullptr},
    {PS_NT_DROP_VIEW_STATEMENT, nullptr},
    {PS_NT_GRANT_STATEMENT, nullptr},
    {PS_NT_REVOKE_STATEMENT, nullptr},
};

// Names the union's unnamed result columns from the counter.
void NameUnnamedColumns(AEUnion& io_union, AEQueryScope& io_counter)
{
    const uint16_t count = io_union.GetColumnCount();
    for (uint16_t index = 0; index < count; ++index)
    {
        DSI::DSIColumnMetadata* metadata = io_union.GetColumn(index)->GetColumnMetadata();
        TAVRO_ASSERT(metadata);
        if (metadata->m_unnamed)
        {
            metadata->m_label = io_counter.GetNextExprColumnName();
            metadata->m_name = metadata->m_label;
            metadata->m_unnamed = false;
        }
    }
}

} // namespace

AEStatementBuilderBase::AEStatementBuilderBase(DSIExtSqlDataEngine* in_dataEngine) : m_dataEngine(in_dataEngine)
{
    if (nullptr == m_dataEngine)
    {
        SETHROW_INVALID_ARG_IN(BASE_SOURCE_PATH);
    }
}

AEStatementBuilderBase::~AEStatementBuilderBase() = default;

AEStatementBuilder::AEStatementBuilder(DSIExtSqlDataEngine* in_dataEngine) : AEStatementBuilderBase(in_dataEngine) {}

AEStatementBuilder::~AEStatementBuilder() = default;

void AEStatementBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    const StatementKind* kind = FindByKind(STATEMENT_KINDS, in_node->GetNonTerminalType());
    if (nullptr == kind)
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    if (nullptr == kind->m_step)
    {
        SETHROW_INVALID_OPR_IN("VisitNonTerminalParseNode", SOURCE_PATH);
    }
    (this->*(kind->m_step))(in_node);
}

void AEStatementBuilder::BuildQuery(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    m_nodePtr = AEQueryBuilder(GetDataEngine()).Build(in_node);
}

void AEStatementBuilder::BuildTableValueListQuery(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    BuildQuery(in_node);
    // The names count from 1 across the whole statement, as in a scope of
    // its own.
    Support::SharedPtr<AEQueryScope> counter = AEQueryScope::CreateQueryScope(*GetDataEngine());
    for (AETreeWalker walker(m_nodePtr.Get()); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_UNION == node->GetNodeType())
        {
            NameUnnamedColumns(*node->GetAsRelationalExpr()->GetAsUnion(), *counter);
        }
    }
}

void AEStatementBuilder::BuildProcedure(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    Support::AutoPtr<AEProcedure> procedure = AEProcedureBuilder(GetDataEngine()).Build(in_node);
    m_nodePtr = Support::AutoPtr<AEStatement>(new AEProcedureCall(std::move(procedure)));
}

void AEStatementBuilder::BuildDdl(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    m_nodePtr = AEDdlStatementBuilder(GetDataEngine()).Build(in_node);
}

void AEStatementBuilder::BuildDml(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    m_nodePtr = AEDmlStatementBuilder(GetDataEngine()).Build(in_node);
}

} // namespace SQLEngine
} // namespace Tavro
