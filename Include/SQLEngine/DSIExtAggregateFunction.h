#pragma once

#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// ALL or DISTINCT; defined with the data engine.
enum SESetQuantifier : int32_t;

// An aggregate function the driver defines, opened through the data engine;
// shared by a non-atomic count. The algebraic tree's node asks it for its
// name, result type and set quantifier, and tells it the operand's type when
// the tree's types are brought up to date.
class DSIExtAggregateFunction : public Support::UnsafeSharedObject
{
public:
    ~DSIExtAggregateFunction() override = default;

    virtual void GetName(Support::tavro_wstring& out_name) = 0;
    // The result type, owned by the function and never null. The nodes point
    // at it, so it lives as long as the function does (a type update may
    // replace it, and says so).
    virtual Support::SqlTypeMetadata* GetMetadata() = 0;
    virtual SESetQuantifier GetSetQuantifier() = 0;
    // The operand's current type (one borrowed entry); in_isAtBuild is true
    // when the tree builder calls, false for a later update. Answers whether
    // the result type changed.
    virtual bool NotifyArgumentMetadata(const std::vector<Support::SqlTypeMetadata*>& in_argumentTypes,
                                        bool in_isAtBuild) = 0;
};

} // namespace SQLEngine
} // namespace Tavro
