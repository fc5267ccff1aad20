#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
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
    static_cast<void>(m_isSubQuery);
    SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
}

} // namespace SQLEngine
} // namespace Tavro
