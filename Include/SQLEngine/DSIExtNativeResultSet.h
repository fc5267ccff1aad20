#pragma once

#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// The result of a text the driver runs natively inside a statement of the
// engine; shared by a non-atomic count.
class DSIExtNativeResultSet : public Support::UnsafeSharedObject
{
public:
    ~DSIExtNativeResultSet() override = default;
};

} // namespace SQLEngine
} // namespace Tavro
