#pragma once

#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// A scalar function the driver defines; shared by a non-atomic count. Its
// operations come with the tree builder's function support.
class DSIExtScalarFunction : public Support::UnsafeSharedObject
{
public:
    ~DSIExtScalarFunction() override = default;
};

} // namespace SQLEngine
} // namespace Tavro
