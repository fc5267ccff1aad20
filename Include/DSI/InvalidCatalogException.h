#pragma once

#include "Support/Exceptions/ErrorException.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {

// The catalog named does not exist (3D000). Not a DSIException: handlers of
// DSIException do not see it.
class InvalidCatalogException : public Support::ErrorException
{
public:
    InvalidCatalogException(int32_t in_componentId, const Support::tavro_wstring& in_msgKey,
                            const std::vector<Support::tavro_wstring>& in_msgParams);

    ~InvalidCatalogException() override;
};

} // namespace DSI
} // namespace Tavro
