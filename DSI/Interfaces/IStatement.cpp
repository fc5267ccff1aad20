#include "DSI/IStatement.h"

#include "DSI/IBatchResult.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "Support/AttributeData.h"

namespace Tavro {
namespace DSI {

IStatement::IStatement() = default;

IStatement::~IStatement() = default;

uint64_t IStatement::GetQueryTimeOutInForce()
{
    const Support::AttributeData* value = GetProperty(DSI_STMT_QUERY_TIMEOUT);
    return (nullptr == value) ? 0 : value->GetUIntNativeValue();
}

void IStatement::InterruptClose() {}

IBatchResult::~IBatchResult() = default;

} // namespace DSI
} // namespace Tavro
