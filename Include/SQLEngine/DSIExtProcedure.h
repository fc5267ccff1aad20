#pragma once

#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// A procedure of the driver that the engine can call; the engine shares it by a
// non-atomic count. Its operations come with the procedures issue.
class DSIExtProcedure : public Support::UnsafeSharedObject
{
public:
    ~DSIExtProcedure() override = default;
};

} // namespace SQLEngine
} // namespace Tavro
