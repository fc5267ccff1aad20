/*
 * Evaluates IN over a list of values: the left value is fetched once, then the elements are
 * fetched in turn into one right holder and compared through the functor until one matches. The
 * functor was handed both holders at construction, so refilling them is all a comparison needs.
 */
#include "SQLEngine/ETree/Boolean/ETInVLPredicate.h"

#include "ETOperandRequests.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETInVLPredicate::ETInVLPredicate(Support::SqlTypeMetadata* in_type, Support::SharedPtr<ETValueExpr> in_left,
                                 Support::AutoPtr<ETValueList> in_list,
                                 Support::AutoPtr<DSIExtBinaryBooleanFunctor> in_functor)
    : ETBinaryExprT(std::move(in_left), std::move(in_list)),
      m_leftData(in_type, true),
      m_rightData(in_type, true),
      m_functor(std::move(in_functor))
{
    PrepareOperandRequests(m_leftData, m_rightData, m_functor.Get());
}

ETInVLPredicate::~ETInVLPredicate() = default;

ET_DEFINE_NODE_OPERATIONS(ETInVLPredicate, ET_NT_BX_INVL, VisitInVLPredicate)

void ETInVLPredicate::Close()
{
    m_leftOperand->Close();
    m_rightOperand->Close();
}

bool ETInVLPredicate::IsOpen()
{
    return m_leftOperand->IsOpen();
}

void ETInVLPredicate::Reset()
{
    m_leftOperand->Reset();
    m_rightOperand->Reset();
}

void ETInVLPredicate::Open()
{
    m_leftOperand->Open();
    m_rightOperand->Open();
}

ETBoolean ETInVLPredicate::Evaluate()
{
    ClearOperandHolder(m_leftData);
    ClearOperandHolder(m_rightData);
    m_leftOperand->RetrieveData(m_leftData);
    const bool isLeftNull = m_leftData.GetSqlData()->IsNull();
    // An empty list stays FALSE, even for a NULL left value. 3 IN (1, NULL, 3) goes from FALSE to
    // UNKNOWN, then returns TRUE; 3 IN (1, NULL) ends as UNKNOWN.
    ETBoolean result = ET_FALSE;
    const size_t count = m_rightOperand->GetChildCount();
    for (size_t index = 0; index < count; ++index)
    {
        // Length too: an element that writes no bytes must not show the
        // previous element's.
        ClearOperandHolder(m_rightData);
        m_rightOperand->RetrieveData(index, m_rightData);
        if (isLeftNull || m_rightData.GetSqlData()->IsNull())
        {
            // A NULL element does not end the scan, since a later one may still match.
            result = ET_UNKNOWN;
            continue;
        }
        // A functor is needed only once two non-NULL values meet.
        TAVRO_ASSERT(!m_functor.IsNull());
        if (ET_TRUE == m_functor->Evaluate())
        {
            return ET_TRUE;
        }
    }
    return result;
}

} // namespace SQLEngine
} // namespace Tavro
