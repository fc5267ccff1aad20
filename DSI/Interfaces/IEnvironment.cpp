#include "DSI/IEnvironment.h"

#include "DSI/IConnection.h"

namespace Tavro {
namespace DSI {

IEnvironment::~IEnvironment() = default;

} // namespace DSI
} // namespace Tavro
