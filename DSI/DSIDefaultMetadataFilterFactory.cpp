#include "DSI/DSIDefaultMetadataFilterFactory.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

DSIDefaultMetadataFilterFactory::DSIDefaultMetadataFilterFactory(IConnection* in_connection)
    : m_connection(in_connection)
{
    TAVRO_ASSERT(m_connection);
}

DSIDefaultMetadataFilterFactory::~DSIDefaultMetadataFilterFactory() = default;

} // namespace DSI
} // namespace Tavro
