#pragma once

#include <atomic>

namespace Tavro {
namespace SQLEngine {

// Raises "OperationCanceled" (HY008) once the statement's cancel flag is set;
// long loops of the engine poll it.
void CheckAndThrowIfCanceled(const std::atomic<bool>& in_isCanceled);

} // namespace SQLEngine
} // namespace Tavro
