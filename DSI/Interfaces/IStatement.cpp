#include "DSI/IStatement.h"

#include "DSI/IBatchResult.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"

namespace Tavro {
namespace DSI {

IStatement::IStatement() = default;

IStatement::~IStatement() = default;

IBatchResult::~IBatchResult() = default;

} // namespace DSI
} // namespace Tavro
