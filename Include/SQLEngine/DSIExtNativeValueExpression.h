#pragma once

#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// A value the driver computes natively inside a statement of the engine;
// shared by a non-atomic count. The algebraic tree only holds and passes it on.
class DSIExtNativeValueExpression : public Support::UnsafeSharedObject
{
public:
    ~DSIExtNativeValueExpression() override = default;
};

} // namespace SQLEngine
} // namespace Tavro
