/*
 * Answers the current catalog, the user name, a constant NULL, and the first of two arguments
 * unless it is NULL. The two connection strings are read from the context when the node is
 * constructed, and each request delivers that stored value, so a later change of the property does
 * not reach an existing node. The choice between two arguments is made anew on each request.
 */
#include "SQLEngine/ETree/Value/ScalarFunctions/ETSystemFns.h"

#include "SQLEngine/DSIExtDataEngineContext.h"
#include "Support/AttributeData.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETConnectionStringFn::ETConnectionStringFn(DSIExtDataEngineContext* in_context, DSI::DSIConnPropertyKey in_key)
{
    TAVRO_ASSERT(in_context);
    const Support::AttributeData* const value = in_context->GetProperty(in_key);
    // A property that is absent and one without a wide string both give nullptr here.
    const Support::tavro_wstring* const text = value ? value->GetWStringValue() : nullptr;
    // No string at all stays the null text, which delivers NULL.
    if (text)
    {
        m_value = *text;
    }
}

bool ETConnectionStringFn::RetrieveData(ETDataRequest& io_request)
{
    return io_request.SatisfyWith(m_value);
}

ETDatabaseFn::ETDatabaseFn(DSIExtDataEngineContext* in_context)
    : ETConnectionStringFn(in_context, DSI::DSI_CONN_CURRENT_CATALOG)
{
}

Support::tavro_wstring ETDatabaseFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETDatabaseFn");
}

ETUserFn::ETUserFn(DSIExtDataEngineContext* in_context) : ETConnectionStringFn(in_context, DSI::DSI_CONN_USER_NAME) {}

Support::tavro_wstring ETUserFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETUserFn");
}

Support::tavro_wstring ETNullFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETNullFn");
}

bool ETNullFn::RetrieveData(ETDataRequest& io_request)
{
    io_request.GetSqlData()->SetNull(true);
    return false;
}

ETIfNullFn::ETIfNullFn(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments)
    : ETBinaryFnT<unsigned char, unsigned char>(in_metadata, std::move(in_arguments))
{
    // The probe only learns whether the first argument is NULL.
    m_firstData.SetMaxSize(0);
}

Support::tavro_wstring ETIfNullFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETIfNullFn");
}

bool ETIfNullFn::RetrieveData(ETDataRequest& io_request)
{
    Support::SqlData* const probe = m_firstData.GetSqlData();
    // The probe is reused for each row, so a NULL left by the previous one is cleared before the
    // argument answers.
    probe->SetNull(false);
    m_firstArgument->RetrieveData(m_firstData);
    // A first argument that is not NULL is retrieved twice, now into the caller's request. The
    // second is retrieved only when the first is NULL.
    ETValueExpr* const chosen = probe->IsNull() ? m_secondArgument : m_firstArgument;
    return chosen->RetrieveData(io_request);
}

} // namespace SQLEngine
} // namespace Tavro
