#include "DSI/OperationCanceledException.h"

namespace Tavro {
namespace DSI {

OperationCanceledException::OperationCanceledException(int32_t in_componentId, const Support::tavro_wstring& in_msgKey)
    : Support::ErrorException(Support::DIAG_OPER_CANCELED, in_componentId, in_msgKey)
{
}

OperationCanceledException::~OperationCanceledException() = default;

} // namespace DSI
} // namespace Tavro
