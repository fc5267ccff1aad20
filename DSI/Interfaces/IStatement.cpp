#include "DSI/IStatement.h"

#include "DSI/DSIExceptionUtilities.h"
#include "DSI/IBatchResult.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"

namespace Tavro {
namespace DSI {

IStatement::IStatement() = default;

IStatement::~IStatement() = default;

Support::AutoPtr<IBatchResult> IStatement::ExecuteBatch(const std::vector<Support::tavro_wstring>&)
{
    // Until the batch runner over the statement's own data engine exists, a
    // driver without its own batch support reports the optional feature as
    // missing (HYC00), which applications handle by running statements singly.
    DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
}

IBatchResult::~IBatchResult() = default;

} // namespace DSI
} // namespace Tavro
