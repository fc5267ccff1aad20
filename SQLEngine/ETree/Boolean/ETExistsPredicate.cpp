/*
 * Answers EXISTS by starting the subquery over and trying to move to its first row; the values of
 * that row are never read. A keyed select, when one has been set, is asked first and can spare the
 * subquery altogether.
 */
#include "SQLEngine/ETree/Boolean/ETExistsPredicate.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/ETKeyedSelect.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETExistsPredicate::ETExistsPredicate(Support::AutoPtr<ETRelationalExpr> in_subquery)
    : ETUnaryExprT(std::move(in_subquery))
{
}

ET_DEFINE_NODE_OPERATIONS(ETExistsPredicate, ET_NT_BX_EXISTS, VisitExistsPredicate)

void ETExistsPredicate::Close()
{
    m_operand->Close();
}

bool ETExistsPredicate::IsOpen()
{
    return m_operand->IsOpen();
}

void ETExistsPredicate::Reset()
{
    m_operand->Reset();
}

void ETExistsPredicate::Open()
{
    m_operand->Open(ETRelationalExpr::Context(DSI::DSI_FORWARD_ONLY, 1, true));
}

void ETExistsPredicate::DecideByOuterCondition(ETKeyedSelect* in_select)
{
    TAVRO_ASSERT(in_select);
    m_keyedSelect = in_select;
}

ETBoolean ETExistsPredicate::Evaluate()
{
    // Most outer rows may fail their own condition: the subquery's reopening
    // costs more than the answer.
    if ((nullptr != m_keyedSelect) && m_keyedSelect->IsOuterRowRejected())
    {
        // This FALSE is not the subquery's answer, so it fits only where the rejected outer row is
        // dropped whatever EXISTS would say.
        return ET_FALSE;
    }
    m_operand->Reset();
    return m_operand->Move(ETMoveRequest(DSI::DSI_DIR_NEXT, 1)) ? ET_TRUE : ET_FALSE;
}

} // namespace SQLEngine
} // namespace Tavro
