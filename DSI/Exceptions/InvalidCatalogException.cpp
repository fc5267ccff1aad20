#include "DSI/InvalidCatalogException.h"

namespace Tavro {
namespace DSI {

InvalidCatalogException::InvalidCatalogException(int32_t in_componentId, const Support::tavro_wstring& in_msgKey,
                                                 const std::vector<Support::tavro_wstring>& in_msgParams)
    : Support::ErrorException(Support::DIAG_INVALID_CATALOG_NAME, in_componentId, in_msgKey, in_msgParams)
{
}

InvalidCatalogException::~InvalidCatalogException() = default;

} // namespace DSI
} // namespace Tavro
