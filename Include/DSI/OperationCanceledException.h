#pragma once

#include "Support/Exceptions/ErrorException.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

// The operation was cancelled (HY008). Not a DSIException: handlers of
// DSIException do not see it.
class OperationCanceledException : public Support::ErrorException
{
public:
    OperationCanceledException(int32_t in_componentId, const Support::tavro_wstring& in_msgKey);

    ~OperationCanceledException() override;
};

} // namespace DSI
} // namespace Tavro
