#include "DSI/IBookmarkable.h"

namespace Tavro {
namespace DSI {

IBookmarkable::~IBookmarkable() = default;

} // namespace DSI
} // namespace Tavro
