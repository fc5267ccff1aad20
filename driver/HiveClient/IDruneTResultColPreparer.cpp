#include "driver/HiveClient/IDruneTResultColPreparer.h"

namespace Tavro {
namespace Drune {

IDruneTResultColPreparer::~IDruneTResultColPreparer() = default;

} // namespace Drune
} // namespace Tavro
