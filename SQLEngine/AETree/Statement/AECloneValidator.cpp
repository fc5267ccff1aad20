#include "SQLEngine/AETree/Statement/AECloneValidator.h"

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const CLONE_VALIDATOR_SOURCE_PATH = "AETree/Statement/AECloneValidator";

} // namespace

AECloneValidator::~AECloneValidator()
{
    m_cloneMap.clear();
}

void AECloneValidator::Validate(AENode* io_node)
{
    TAVRO_ASSERT(io_node);
    io_node->AcceptVisitor(*this);
}

void AECloneValidator::CacheClone(AERelationalExpr* in_clone)
{
    TAVRO_ASSERT(in_clone);
    const AERelationalExpr* origin = in_clone->GetOrigin();
    if (nullptr == origin)
    {
        SETHROW_INVALID_ARG_IN(CLONE_VALIDATOR_SOURCE_PATH);
    }
    TAVRO_ASSERT(m_cloneMap.end() == m_cloneMap.find(origin));
    m_cloneMap.emplace(origin, in_clone);
}

AERelationalExpr* AECloneValidator::GetClone(const AERelationalExpr* in_source) const
{
    const auto found = m_cloneMap.find(in_source);
    if (m_cloneMap.end() == found)
    {
        SETHROW_LOGIC_ERROR_IN(CLONE_VALIDATOR_SOURCE_PATH);
    }
    return found->second;
}

} // namespace SQLEngine
} // namespace Tavro
