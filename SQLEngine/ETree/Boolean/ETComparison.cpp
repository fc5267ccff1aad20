#include "SQLEngine/ETree/Boolean/ETComparison.h"

#include "ETOperandRequests.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETComparison::ETComparison(SEComparisonType in_comparisonType, Support::SqlTypeMetadata* in_type,
                           Support::SharedPtr<ETValueExpr> in_left, Support::SharedPtr<ETValueExpr> in_right,
                           Support::AutoPtr<DSIExtBinaryBooleanFunctor> in_functor)
    : ETPassOnBinaryExprT(std::move(in_left), std::move(in_right)),
      m_leftData(in_type, true),
      m_rightData(in_type, true),
      m_comparisonType(in_comparisonType),
      m_functor(std::move(in_functor))
{
    PrepareOperandRequests(m_leftData, m_rightData, m_functor.Get());
}

ETComparison::~ETComparison() = default;

void ETComparison::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    TAVRO_ASSERT(in_visitor);
    in_visitor->VisitComparison(this);
}

ETNodeType ETComparison::GetNodeType() const
{
    return ET_NT_BX_COMPARISON;
}

Support::tavro_wstring ETComparison::GetLogString() const
{
    return Support::tavro_wstring("ETComparison: ") + SEGetStringForComparisonType(m_comparisonType);
}

ETBoolean ETComparison::Evaluate()
{
    TAVRO_ASSERT(!m_functor.IsNull());
    ResetCache();
    m_leftOperand->RetrieveData(m_leftData);
    m_rightOperand->RetrieveData(m_rightData);
    return m_functor->Evaluate();
}

void ETComparison::ResetCache()
{
    ClearOperandHolder(m_leftData);
    ClearOperandHolder(m_rightData);
}

} // namespace SQLEngine
} // namespace Tavro
