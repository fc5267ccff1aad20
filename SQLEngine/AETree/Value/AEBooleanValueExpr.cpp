/*
 * Lets a boolean condition stand where a value is expected, as a node of type BIT with the
 * condition as its single child. Both constructors and ReplaceBooleanExpr go through Attach, which
 * keeps the condition present and its parent link right.
 */
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AETree/Value/AEBooleanValueExpr";

} // namespace

AEBooleanValueExpr::AEBooleanValueExpr(Support::AutoPtr<AEBooleanExpr> in_condition)
{
    Attach(std::move(in_condition));
    // The type is BIT whatever the condition is, so replacing the condition later needs no new
    // metadata.
    SetMetadata(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
        SQL_BIT, false, Support::TDW_BUFFER_OWNED));
}

AEBooleanValueExpr::AEBooleanValueExpr(const AEBooleanValueExpr& in_other) : AEValueExpr(in_other)
{
    // The copy gets its own clone, since a condition has one parent and one owner. The source must
    // still hold its condition.
    Attach(CloneNode(*in_other.m_condition));
}

AEBooleanValueExpr::~AEBooleanValueExpr() = default;

AE_DEFINE_NODE_OPERATIONS(AEBooleanValueExpr, AE_NT_VX_BOOLEAN, VisitBooleanValue)

AENode* AEBooleanValueExpr::GetChild(size_t in_index)
{
    return const_cast<AENode*>(static_cast<const AEBooleanValueExpr*>(this)->GetChild(in_index));
}

const AENode* AEBooleanValueExpr::GetChild(size_t in_index) const
{
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    if (m_condition.IsNull())
    {
        SETHROW_INVALID_OPR_IN("GetChild", SOURCE_PATH);
    }
    return m_condition.Get();
}

void AEBooleanValueExpr::Validate()
{
    if (m_condition.IsNull())
    {
        AETHROW_INVALID_AET();
    }
    if (nullptr == GetOwnMetadata())
    {
        AETHROW_INVALID_AET();
    }
    AENode::Validate();
}

void AEBooleanValueExpr::ReplaceBooleanExpr(Support::AutoPtr<AEBooleanExpr> in_condition)
{
    Attach(std::move(in_condition));
}

void AEBooleanValueExpr::Attach(Support::AutoPtr<AEBooleanExpr> in_condition)
{
    // Checked before the assignment, so a null argument raises and leaves the present condition in
    // place.
    if (in_condition.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    m_condition = std::move(in_condition);
    // Without this link the new condition would not lead back to this node.
    m_condition->SetParent(this);
}

} // namespace SQLEngine
} // namespace Tavro
