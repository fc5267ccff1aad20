#include "DSI/DSISqlToCBulkConverterFactory.h"

namespace Tavro {
namespace DSI {

Support::AutoPtr<Support::ISqlToCBulkConverter> DSISqlToCBulkConverterFactory::Create(
    const Support::SqlTypeMetadata&, const Support::SqlCTypeMetadata&, Support::IWarningListener&) const
{
    return Support::AutoPtr<Support::ISqlToCBulkConverter>();
}

} // namespace DSI
} // namespace Tavro
