#pragma once

#include "SQLEngine/DSIExtNativeValueEvaluation.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <vector>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class DSIExtNamedInputParameterValue;

// A value the driver computes natively inside a statement of the engine;
// shared by a non-atomic count. The algebraic tree only holds and passes it on.
class DSIExtNativeValueExpression : public Support::UnsafeSharedObject
{
public:
    ~DSIExtNativeValueExpression() override = default;

    // The evaluation for one opening of the execution node over the named
    // argument values (read on demand from their expressions), owned by the
    // caller. A driver that creates native values overrides it; this one
    // raises the invalid-operation error.
    virtual Support::AutoPtr<DSIExtNativeValueEvaluation>
    Evaluate(std::vector<DSIExtNamedInputParameterValue>& in_arguments);

    // The declared types of the PASSING values (owned by the list, an entry
    // null where none was declared), in order; in_isAtBuild is true when the
    // tree builder calls. The driver may fill the entries left null: the
    // engine requires every one set afterwards. This one leaves them alone.
    virtual void NotifyParameterMetadata(Support::AutoVector<Support::SqlTypeMetadata>& io_parameterTypes,
                                         bool in_isAtBuild);

    // May fill io_expected with the type the driver delivers in place of
    // io_returningType; answers whether it did. This one leaves both alone.
    virtual bool UpdateReturningMetadata(Support::SqlTypeMetadata& io_returningType,
                                         Support::AutoPtr<Support::SqlTypeMetadata>& io_expected);
};

} // namespace SQLEngine
} // namespace Tavro
