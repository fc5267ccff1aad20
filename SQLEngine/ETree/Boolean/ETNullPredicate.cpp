/*
 * Tells whether a value is NULL, fetching it into one reused holder. The answer is always TRUE or
 * FALSE, never UNKNOWN.
 */
#include "SQLEngine/ETree/Boolean/ETNullPredicate.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETNullPredicate::ETNullPredicate(Support::SqlTypeMetadata* in_operandType, Support::SharedPtr<ETValueExpr> in_operand,
                                 bool in_isEmptyStringNull)
    : ETPassOnUnaryExprT(std::move(in_operand)),
      m_request(in_operandType, true),
      m_data(m_request.GetSqlData()),
      m_isEmptyStringNull(in_isEmptyStringNull)
{
    m_request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
}

ET_DEFINE_NODE_OPERATIONS(ETNullPredicate, ET_NT_BX_NULL, VisitNullPredicate)

ETBoolean ETNullPredicate::Evaluate()
{
    // Producers of a value leave the flag alone: it is cleared here.
    m_data->SetNull(false);
    // A length left by the previous row could hide an empty value.
    m_data->SetLength(0);
    m_operand->RetrieveData(m_request);
    // With the empty-string choice on, '' has length 0 and counts as NULL; without it, only the
    // flag decides.
    const bool isNull = m_data->IsNull() || (m_isEmptyStringNull && (0 == m_data->GetLength()));
    return isNull ? ET_TRUE : ET_FALSE;
}

} // namespace SQLEngine
} // namespace Tavro
