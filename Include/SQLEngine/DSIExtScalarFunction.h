#pragma once

#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

// A scalar function the driver defines, opened through the data engine;
// shared by a non-atomic count. The algebraic tree's node asks it for its
// name and types, and tells it the arguments' types when the tree's types are
// brought up to date.
class DSIExtScalarFunction : public Support::UnsafeSharedObject
{
public:
    ~DSIExtScalarFunction() override = default;

    virtual void GetName(Support::tavro_wstring& out_name) = 0;
    // The type expected of each argument, in argument order; owned by the
    // function.
    virtual std::vector<Support::SqlTypeMetadata*>& GetInputMetadata() = 0;
    // The result type, owned by the function. The nodes point at it, so it
    // lives as long as the function does (a type update may replace it, and
    // says so).
    virtual Support::SqlTypeMetadata* GetMetadata() = 0;
    // The arguments' current types (borrowed, in argument order);
    // in_isAtBuild is true when the tree builder calls, false for a later
    // update. Answers whether the result type changed.
    virtual bool NotifyArgumentMetadata(const std::vector<Support::SqlTypeMetadata*>& in_argumentTypes,
                                        bool in_isAtBuild) = 0;
};

} // namespace SQLEngine
} // namespace Tavro
