/*
 * Turns the three-valued result of a boolean expression into a nullable SQL_BIT value. The
 * constructor refuses a missing child, so the other methods use it unchecked. Each read evaluates
 * the child anew and writes 1, 0 or null into the caller's data.
 */
#include "SQLEngine/ETree/Value/ETBooleanValueExpr.h"

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <sqlext.h>

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const BOOLEAN_VALUE_PATH = "ETree/Value/ETBooleanValueExpr";

} // namespace

ETBooleanValueExpr::ETBooleanValueExpr(Support::AutoPtr<ETBooleanExpr> in_expression)
    : m_expression(std::move(in_expression))
{
    if (m_expression.IsNull())
    {
        SETHROW_INVALID_ARG_IN(BOOLEAN_VALUE_PATH);
    }
}

ETBooleanValueExpr::~ETBooleanValueExpr() = default;

void ETBooleanValueExpr::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    TAVRO_ASSERT(in_visitor);
    in_visitor->VisitBooleanValue(this);
}

ETNodeType ETBooleanValueExpr::GetNodeType() const
{
    return ET_NT_VX_BOOLEAN_VALUE;
}

Support::tavro_wstring ETBooleanValueExpr::GetLogString() const
{
    return Support::tavro_wstring("ETBooleanValueExpr: ");
}

ETNode* ETBooleanValueExpr::GetChild(size_t in_index)
{
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(BOOLEAN_VALUE_PATH);
    }
    return m_expression.Get();
}

bool ETBooleanValueExpr::RetrieveData(ETDataRequest& io_request)
{
    Support::SqlData* value = io_request.GetSqlData();
    // The single byte written below fits a SQL_BIT buffer, so the caller has to ask with that
    // type.
    TAVRO_ASSERT(io_request.GetSqlData()->GetMetadata()->GetSqlType() == SQL_BIT);
    const ETBoolean result = m_expression->Evaluate();
    if (ET_UNKNOWN == result)
    {
        // Unknown becomes SQL null, and the buffer is left as it was.
        value->SetNull(true);
        return false;
    }
    value->SetNull(false);
    *static_cast<unsigned char*>(value->GetBuffer()) = (ET_TRUE == result) ? 1 : 0;
    // The one byte is delivered whole, so there is never more data to report.
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
