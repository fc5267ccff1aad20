#include "SQLEngine/AEAetBuilder.h"

#include "SQLEngine/AEBuilder/Statement/AEStatementBuilder.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AELiteralMetadataPool.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/DSIExtDataEngineContext.h"

#include <set>
#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

bool IsSameType(const Support::SqlTypeMetadata& in_type, const Support::SqlTypeMetadata& in_other)
{
    return (in_type.GetSqlType() == in_other.GetSqlType()) && (in_type.IsUnsigned() == in_other.IsUnsigned()) &&
           (in_type.GetLengthOrIntervalPrecision() == in_other.GetLengthOrIntervalPrecision()) &&
           (in_type.GetPrecision() == in_other.GetPrecision()) && (in_type.GetScale() == in_other.GetScale());
}

// Types the values above the nodes again, children before their parents.
void RetypeAbove(AENode& io_node, const std::set<AENode*>& in_stale, DSIExtDataEngineContext& in_context)
{
    for (size_t i = 0; i < io_node.GetChildCount(); ++i)
    {
        AENode* child = io_node.GetChild(i);
        if (child && (0 != in_stale.count(child)))
        {
            RetypeAbove(*child, in_stale, in_context);
        }
    }
    if (!io_node.IsValueExpr() && !io_node.IsBooleanExpr())
    {
        return;
    }
    if (AE_NT_VX_SEARCHEDCASE == io_node.GetNodeType())
    {
        io_node.GetAsValueExpr()->GetAsSearchedCase()->Retype();
    }
    else if (AE_NT_VX_SIMPLECASE == io_node.GetNodeType())
    {
        io_node.GetAsValueExpr()->GetAsSimpleCase()->Retype();
    }
    else if (AE_NT_VX_PARAMETER != io_node.GetNodeType())
    {
        io_node.UpdateMetadata(in_context);
    }
}

// While the statement is built, a marker is typed as soon as something asks
// its type, before the values around it are there: a CASE of markers, say,
// before the comparison, the function or "||" it stands in. Once the
// statement is whole every marker so typed is typed again from where it
// stands, and the values over a marker whose type changed are typed again.
void TypeMarkersInWholeStatement(AEStatement& io_statement, DSIExtDataEngineContext& in_context)
{
    struct Forgotten
    {
        AEParameter* m_marker;
        Support::AutoPtr<Support::SqlTypeMetadata> m_type;
    };
    std::vector<Forgotten> forgotten;
    for (AETreeWalker walker(&io_statement); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_VX_PARAMETER == node->GetNodeType())
        {
            AEParameter* marker = node->GetAsValueExpr()->GetAsParameter();
            Support::AutoPtr<Support::SqlTypeMetadata> type = marker->ForgetTypeForWholeStatement();
            if (!type.IsNull())
            {
                forgotten.push_back({marker, std::move(type)});
            }
        }
    }
    // Every forgotten type is gone before any is inferred again: a copy of a
    // marker (COALESCE tests the one it returns) reads the other's new type.
    std::set<AENode*> stale;
    for (Forgotten& entry : forgotten)
    {
        if (IsSameType(*entry.m_type, *entry.m_marker->GetMetadata()))
        {
            continue;
        }
        for (AENode* node = entry.m_marker->GetParent(); node && (0 == stale.count(node)); node = node->GetParent())
        {
            stale.insert(node);
        }
    }
    if (!stale.empty())
    {
        RetypeAbove(io_statement, stale, in_context);
    }
}

} // namespace

Support::AutoPtr<AEStatement> AEAetBuilder::Build(PSParseNode* in_root, DSIExtSqlDataEngine* in_dataEngine)
{
    // The context outlives each statement built over it; its parameter lists
    // are kept in marker order by reading the markers listed before, so only
    // this statement's markers may be listed.
    if (nullptr != in_dataEngine)
    {
        in_dataEngine->CreateContext();
        in_dataEngine->GetContext()->ClearParameters();
    }
    // The statement's literals share the metadata of alike literals.
    AELiteralMetadataPool::Scope literalMetadata;
    AEStatementBuilder builder(in_dataEngine);
    Support::AutoPtr<AEStatement> statement = builder.Build(in_root);
    if (!statement.IsNull())
    {
        TypeMarkersInWholeStatement(*statement, *in_dataEngine->GetContext());
    }
    return statement;
}

} // namespace SQLEngine
} // namespace Tavro
