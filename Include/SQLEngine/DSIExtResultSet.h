#pragma once

#include "DSI/IBookmarkable.h"
#include "DSI/IResult.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// The abstract base of every driver table: a DSI result that the engine can
// also address by bookmark. Shared by a non-atomic count. The defaults of its
// optional capabilities come with the driver table bases. The count's base
// comes first, so that its final release deletes through the object's own
// address.
class DSIExtResultSet : public Support::UnsafeSharedObject, public DSI::IResult, public DSI::IBookmarkable
{
public:
    ~DSIExtResultSet() override = default;
};

} // namespace SQLEngine
} // namespace Tavro
