#include "TestDataEngine.h"

#include "DSI/DSIExceptionUtilities.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IStatement.h"
#include "TestDSIDriver.h"

namespace FerrowTest {

Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor> TestDataEngine::Prepare(
    const Tavro::Support::tavro_wstring& in_sqlQuery, bool in_flag)
{
    if (!TestDriverScript::s_prepare)
    {
        Tavro::DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
    }
    TestPrepareCall call{*m_statement->GetParentConnection(), in_sqlQuery, in_flag, m_isDirectExecute};
    return TestDriverScript::s_prepare(call);
}

} // namespace FerrowTest
