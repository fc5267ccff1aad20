#include "SQLEngine/AETree/Statement/AECloneValidator.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/AEDeclaredNodeClasses.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AELeafValues.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/Value/AEOperatorValues.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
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
    AERelationalExpr* copy = FindClone(in_source);
    if (nullptr == copy)
    {
        SETHROW_LOGIC_ERROR_IN(CLONE_VALIDATOR_SOURCE_PATH);
    }
    return copy;
}

AERelationalExpr* AECloneValidator::FindClone(const AERelationalExpr* in_source) const
{
    const auto found = m_cloneMap.find(in_source);
    return (m_cloneMap.end() == found) ? nullptr : found->second;
}

AERelationalExpr* AECloneValidator::GetTarget(const AERelationalExpr* in_relation) const
{
    if (nullptr == in_relation)
    {
        AETHROW_INVALID_AET();
    }
    if (AERelationalExpr* copy = FindClone(in_relation))
    {
        return copy;
    }
    for (const auto& entry : m_cloneMap)
    {
        if (entry.second == in_relation)
        {
            return entry.second;
        }
    }
    if (LEAVE_OUTER_REFERENCES == m_mode)
    {
        // A relation outside the copy: the copy reads it as the source did.
        return const_cast<AERelationalExpr*>(in_relation);
    }
    SETHROW_LOGIC_ERROR_IN(CLONE_VALIDATOR_SOURCE_PATH);
}

#define AE_DEFINE_CLONE_VISIT(Class, Operation, InRegistration, InChildren) \
    void AECloneValidator::Operation(Class* in_node)                          \
    {                                                                         \
        Walk(in_node, Registration::InRegistration, Children::InChildren);    \
    }
AE_CLONE_VALIDATED_NODES(AE_DEFINE_CLONE_VISIT)
#undef AE_DEFINE_CLONE_VISIT

void AECloneValidator::Walk(AENode* in_node, Registration in_registration, Children in_children)
{
    TAVRO_ASSERT(in_node);
    if (Registration::BEFORE == in_registration)
    {
        CacheClone(in_node->GetAsRelationalExpr());
    }
    WalkChildren(*in_node, in_children);
    if (Registration::AFTER == in_registration)
    {
        CacheClone(in_node->GetAsRelationalExpr());
    }
}

void AECloneValidator::WalkChildren(AENode& in_node, Children in_children)
{
    const size_t count = in_node.GetChildCount();
    switch (in_children)
    {
    case Children::ALL:
        for (size_t index = 0; index < count; ++index)
        {
            Validate(in_node.GetChild(index));
        }
        break;
    case Children::OPERAND:
        Validate(in_node.GetChild(0));
        break;
    case Children::LAST_TO_FIRST:
        for (size_t index = count; index > 0; --index)
        {
            Validate(in_node.GetChild(index - 1));
        }
        break;
    case Children::NONE:
        break;
    }
}

void AECloneValidator::VisitColumn(AEColumn* in_node)
{
    TAVRO_ASSERT(in_node);
    AERelationalExpr* newRef = GetTarget(in_node->GetNamedRelationalExpr());
    TAVRO_ASSERT(newRef);
    TAVRO_ASSERT(newRef->IsNamed());
    in_node->SetNamedRelationalExpr(newRef->GetAsNamedRelationalExpr());
}

void AECloneValidator::VisitProxyColumn(AEProxyColumn* in_node)
{
    TAVRO_ASSERT(in_node);
    AERelationalExpr* newRef = GetTarget(in_node->GetRelationalExpr());
    TAVRO_ASSERT(newRef);
    in_node->SetRelationalExpr(newRef);
}

void AECloneValidator::VisitExcept(AEExcept* in_node)
{
    TAVRO_ASSERT(in_node);
    SETHROW_INVALID_OPR_IN("VisitExcept", CLONE_VALIDATOR_SOURCE_PATH);
}

void AECloneValidator::VisitIntersect(AEIntersect* in_node)
{
    TAVRO_ASSERT(in_node);
    SETHROW_INVALID_OPR_IN("VisitIntersect", CLONE_VALIDATOR_SOURCE_PATH);
}

} // namespace SQLEngine
} // namespace Tavro
