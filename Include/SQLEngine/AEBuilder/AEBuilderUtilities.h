#pragma once

#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace DSI {
class DSIResultSetColumn;
} // namespace DSI

namespace SQLEngine {

class AEQueryScope;
class AEValueList;
class PSParseNode;

// What the native relational and native value builders share.
class AEBuilderUtilities
{
public:
    // The driver's column (made by its column factory, owned by the caller)
    // for a column definition or a RETURNING clause (which gives no name):
    // no catalog, schema or table, the type's name and parameters (an interval
    // type's leading and fractional-seconds precisions), nullability unknown.
    static Support::AutoPtr<DSI::DSIResultSetColumn> CreateColumn(PSParseNode* in_node, AEQueryScope& in_queryScope);

    // Appends one entry per PASSING definition to each output: the value, its
    // type (the declared one, else a copy of the value's own) and its name
    // (empty when none was written).
    static void BuildNativePassingClause(PSParseNode& in_passingClauseNode,
                                         Support::SharedPtr<AEQueryScope> in_queryScope, AEValueList& out_values,
                                         Support::AutoVector<Support::SqlTypeMetadata>& out_types,
                                         std::vector<Support::tavro_wstring>& out_names);
};

} // namespace SQLEngine
} // namespace Tavro
