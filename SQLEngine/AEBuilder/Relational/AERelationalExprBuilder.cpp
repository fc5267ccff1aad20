#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AENativeRelationExprBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AESelectBlockBuilder.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Relational/AERelationalExprBuilder";

} // namespace

AERelationalExprBuilder::AERelationalExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, bool in_isSubQuery)
    : m_queryScope(std::move(in_queryScope)), m_isSubQuery(in_isSubQuery), m_isQueryCorrelated(false)
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AERelationalExprBuilder::~AERelationalExprBuilder() = default;

Support::AutoPtr<AERelationalExpr> AERelationalExprBuilder::Build(PSParseNode* in_node)
{
    if (nullptr == in_node)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    if (IsOfKind(in_node, PS_NT_SELECT_STATEMENT))
    {
        return BuildSelectStatement(static_cast<PSNonTerminalParseNode*>(in_node));
    }
    if (IsOfKind(in_node, PS_NT_NATIVE_QUERY))
    {
        return AENativeRelationExprBuilder(AEQueryScope::CreateQueryScope(m_queryScope)).Build(in_node);
    }
    SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
}

Support::AutoPtr<AERelationalExpr> AERelationalExprBuilder::BuildSelectStatement(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_SELECT_STATEMENT == in_node->GetNonTerminalType()));
    Support::SharedPtr<AEQueryScope> scope =
        m_isSubQuery ? AEQueryScope::CreateQueryScope(m_queryScope) : m_queryScope;
    Support::AutoPtr<AERelationalExpr> query = AESelectBlockBuilder(scope).Build(in_node);
    m_isQueryCorrelated = scope->IsQueryCorrelated();
    return query;
}

} // namespace SQLEngine
} // namespace Tavro
