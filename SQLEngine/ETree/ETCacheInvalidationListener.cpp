#include "SQLEngine/ETree/ETCacheInvalidationListener.h"

namespace Tavro {
namespace SQLEngine {

ETCacheInvalidationListener::~ETCacheInvalidationListener() = default;

} // namespace SQLEngine
} // namespace Tavro
