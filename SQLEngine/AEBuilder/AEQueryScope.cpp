#include "SQLEngine/AEBuilder/AEQueryScope.h"

#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <sqlext.h>

namespace Tavro {
namespace SQLEngine {

using Support::SharedPtr;

namespace {

bool IsSensitive(DSIExtDataEngineContext& in_context, DSI::DSIConnPropertyKey in_key)
{
    const Support::AttributeData* value = in_context.GetProperty(in_key);
    TAVRO_ASSERT(value);
    return SQL_IC_SENSITIVE == value->GetUInt16Value();
}

} // namespace

SharedPtr<AEQueryScope> AEQueryScope::CreateQueryScope(DSIExtSqlDataEngine& in_dataEngine)
{
    DSIExtDataEngineContext& context = *in_dataEngine.GetContext();
    return SharedPtr<AEQueryScope>(new AEQueryScope(&in_dataEngine,
                                                    IsSensitive(context, DSI::DSI_CONN_IDENTIFIER_CASE),
                                                    IsSensitive(context, DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE),
                                                    SharedPtr<AEQueryScope>()));
}

SharedPtr<AEQueryScope> AEQueryScope::CreateQueryScope(SharedPtr<AEQueryScope> in_parent)
{
    TAVRO_ASSERT(!in_parent.IsNull());
    AEQueryScope& parent = *in_parent;
    return SharedPtr<AEQueryScope>(new AEQueryScope(parent.m_dataEngine, parent.m_isIdentifierCaseSensitive,
                                                    parent.m_isQuotedIdentifierCaseSensitive, in_parent));
}

AEQueryScope::AEQueryScope(DSIExtSqlDataEngine* in_dataEngine, bool in_isIdentifierCaseSensitive,
                           bool in_isQuotedIdentifierCaseSensitive, SharedPtr<AEQueryScope> in_parent)
    : m_isIdentifierCaseSensitive(in_isIdentifierCaseSensitive),
      m_isQuotedIdentifierCaseSensitive(in_isQuotedIdentifierCaseSensitive),
      m_dataEngine(in_dataEngine),
      m_parent(in_parent),
      m_currentClause(AE_QS_FROM)
{
}

AEQueryScope::~AEQueryScope() = default;

AEQSClauseType AEQueryScope::GetParentClause() const
{
    if (m_parent.IsNull())
    {
        SETHROW_INVALID_OPR("GetParentClause");
    }
    return m_parent->GetCurrentClause();
}

DSIExtSqlDataEngine& AEQueryScope::GetDataEngine() const
{
    TAVRO_ASSERT(m_dataEngine);
    return *m_dataEngine;
}

} // namespace SQLEngine
} // namespace Tavro
