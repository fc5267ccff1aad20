/*
 * A statement node for a procedure call that owns the procedure as its single child. The
 * constructor checks the node type once, and GetProcedure relies on that check.
 */
#include "SQLEngine/ETree/Statement/ETProcedureCall.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/ETProcedureCall";

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETProcedureCall, ET_NT_STMT_PROCEDURE_CALL, VisitProcedureCall)

ETProcedureCall::ETProcedureCall(Support::AutoPtr<ETRelationalExpr> in_procedure) : m_procedure(std::move(in_procedure))
{
    // The null test comes first, as the node type can only be read from an existing node.
    if (m_procedure.IsNull() || (ET_NT_RX_PROCEDURE != m_procedure->GetNodeType()))
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

ETProcedureCall::~ETProcedureCall() = default;

ETNode* ETProcedureCall::GetChild(size_t in_index)
{
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    TAVRO_ASSERT(!m_procedure.IsNull());
    return m_procedure.Get();
}

// The cast is unchecked, so any new way to set m_procedure must keep the constructor's rule.
ETProcedure* ETProcedureCall::GetProcedure() const
{
    // The constructor let only a procedure node in.
    return static_cast<ETProcedure*>(m_procedure.Get());
}

} // namespace SQLEngine
} // namespace Tavro
