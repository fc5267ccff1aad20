#pragma once

#include "DSI/IColumns.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

class AEValueList;

// The result of a text the driver runs natively inside a statement of the
// engine (the NATIVE form with its PASSING parameters); shared by a
// non-atomic count. The engine's native relation asks it to describe its
// rows and parameters; the execution node executes it.
class DSIExtNativeResultSet : public Support::UnsafeSharedObject
{
public:
    ~DSIExtNativeResultSet() override = default;

    // A new list of the columns the native query yields for these
    // parameters; null is a failure of the driver.
    virtual Support::AutoPtr<DSI::IColumns> DescribeResultColumns(AEValueList* in_parameters) = 0;
    // Brings the parameters' metadata (one per parameter) up to date; the
    // flag's meaning is the driver's.
    virtual void DescribeParameters(Support::AutoVector<Support::SqlTypeMetadata>& io_parameterMetadata,
                                    bool in_flag) = 0;
};

} // namespace SQLEngine
} // namespace Tavro
