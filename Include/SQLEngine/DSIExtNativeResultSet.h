#pragma once

#include "DSI/IColumns.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEValueList;
class DSIExtNamedInputParameterValue;
class DSIExtResultSet;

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

    // Runs the query with the named parameter values (read on demand from
    // their expressions, in parameter order); the rows, or null when the
    // driver has none to give. A driver that runs native queries overrides
    // it; this one raises the invalid-operation error.
    virtual Support::SharedPtr<DSIExtResultSet> Execute(std::vector<DSIExtNamedInputParameterValue>& in_parameters);

    // The bookmark size of every result set Execute gives; 0 (none) here.
    virtual uint16_t GetBookmarkSize();

    // Given the query's column types, in column order, may fill a slot of
    // io_expected (one per column) with the type the rows deliver that
    // column in; answers whether any delivered type differs. This one leaves
    // the slots empty: the rows come in the query's types.
    virtual bool UpdateColMetadata(const std::vector<Support::SqlTypeMetadata*>& in_columnMetadata,
                                   Support::AutoVector<Support::SqlTypeMetadata>& io_expected);
};

} // namespace SQLEngine
} // namespace Tavro
