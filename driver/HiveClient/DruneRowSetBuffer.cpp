#include "driver/HiveClient/DruneRowSetBuffer.h"

namespace Tavro {
namespace Drune {

DruneRowSetBuffer::~DruneRowSetBuffer() = default;

} // namespace Drune
} // namespace Tavro
