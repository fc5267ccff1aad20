#include "driver/HiveClient/IDruneDataRetriever.h"

namespace Tavro {
namespace Drune {

IDruneDataRetriever::~IDruneDataRetriever() = default;

} // namespace Drune
} // namespace Tavro
