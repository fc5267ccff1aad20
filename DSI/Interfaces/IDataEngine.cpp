#include "DSI/IDataEngine.h"

#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

IDataEngine::~IDataEngine() = default;

Support::AutoPtr<IQueryExecutor> IDataEngine::Prepare(const Support::tavro_wstring&)
{
    Support::tavro_abort(__func__, __FILE__, __LINE__, "Not implemented");
}

Support::AutoPtr<IQueryExecutor> IDataEngine::Prepare(const Support::tavro_wstring& in_sqlQuery, bool)
{
    return Prepare(in_sqlQuery);
}

} // namespace DSI
} // namespace Tavro
