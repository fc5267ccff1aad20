/*
 * Delivers the constant SE_PI as a double; with no argument to fetch, it writes the result slot
 * directly and needs no NULL path.
 */
#include "SQLEngine/ETree/Value/ScalarFunctions/ETPiFn.h"

#include "ETNumericFnSupport.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnConstants.h"

namespace Tavro {
namespace SQLEngine {

Support::tavro_wstring ETPiFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETPiFn");
}

bool ETPiFn::RetrieveData(ETDataRequest& io_request)
{
    ScalarFnImpl::ResultOf<double>(io_request) = SE_PI;
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
