#pragma once

#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
}
namespace SQLEngine {

class DSIExtInputParameterValue;

// A scalar function the driver defines, opened through the data engine;
// shared by a non-atomic count. The algebraic tree's node asks it for its
// name and types, and tells it the arguments' types when the tree's types are
// brought up to date.
class DSIExtScalarFunction : public Support::UnsafeSharedObject
{
public:
    ~DSIExtScalarFunction() override = default;

    // Evaluates the function for the current row, pulling each argument's
    // value through its input. A function the engine is never asked to
    // evaluate may keep the base, which raises the invalid-operation error.
    virtual void Execute(std::vector<DSIExtInputParameterValue>& in_inputs);
    virtual void GetName(Support::tavro_wstring& out_name) = 0;
    // The type expected of each argument, in argument order; owned by the
    // function.
    virtual std::vector<Support::SqlTypeMetadata*>& GetInputMetadata() = 0;
    // The result type, owned by the function. The nodes point at it, so it
    // lives as long as the function does (a type update may replace it, and
    // says so).
    virtual Support::SqlTypeMetadata* GetMetadata() = 0;
    // The last Execute's result into the holder from the byte offset, at
    // most the maximum size (RETRIEVE_ALL_DATA for the rest), or its NULL
    // flag; true while more remains. The base raises as Execute does.
    virtual bool RetrieveData(Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize);
    // The arguments' current types (borrowed, in argument order);
    // in_isAtBuild is true when the tree builder calls, false for a later
    // update. Answers whether the result type changed.
    virtual bool NotifyArgumentMetadata(const std::vector<Support::SqlTypeMetadata*>& in_argumentTypes,
                                        bool in_isAtBuild) = 0;
};

} // namespace SQLEngine
} // namespace Tavro
