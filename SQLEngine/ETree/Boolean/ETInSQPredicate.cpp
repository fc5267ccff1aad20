#include "SQLEngine/ETree/Boolean/ETInSQPredicate.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETInSQPredicate::ETInSQPredicate(Support::SqlTypeMetadata* in_type, Support::SharedPtr<ETValueExpr> in_left,
                                 Support::AutoPtr<ETRelationalExpr> in_subquery,
                                 Support::AutoPtr<DSIExtBinaryBooleanFunctor> in_functor)
    : ETComplexBooleanExpr(in_type, std::move(in_left), std::move(in_subquery)),
      m_moveRequest(DSI::DSI_DIR_NEXT, 0),
      m_functor(std::move(in_functor))
{
    if (!m_functor.IsNull())
    {
        m_functor->SetLeftData(&m_leftData);
        m_functor->SetRightData(&m_rightData);
    }
}

ETInSQPredicate::~ETInSQPredicate() = default;

ET_DEFINE_NODE_OPERATIONS(ETInSQPredicate, ET_NT_BX_INSQ, VisitInSQPredicate)

ETBoolean ETInSQPredicate::Evaluate()
{
    TAVRO_ASSERT(!m_functor.IsNull());
    ResetCache();
    m_leftOperand->RetrieveData(m_leftData);
    m_rightOperand->Reset();
    return ScanForMatch<false>([this]() { return m_functor->Evaluate(); });
}

} // namespace SQLEngine
} // namespace Tavro
