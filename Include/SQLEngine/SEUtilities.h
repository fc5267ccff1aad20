#pragma once

#include <atomic>

namespace Tavro {
namespace SQLEngine {

// Raises "OperationCanceled" (HY008) once the statement's cancel flag is set,
// and "EngineQueryTimeOut" (HYT00) once the query time-out of the statement
// call on this thread has passed (Support::CallTimeOut); long loops of the
// engine poll it.
void CheckAndThrowIfCanceled(const std::atomic<bool>& in_isCanceled);
void CheckAndThrowIfCanceled(bool in_isCanceled);

// The bookmark of the current row; none raises the invalid-operation error
// naming the operation.
const unsigned char* RequireBookmark(const unsigned char* in_bookmark, const char* in_operation);

} // namespace SQLEngine
} // namespace Tavro
