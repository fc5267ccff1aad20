#pragma once

#include "SQLEngine/SESqlError.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIResultSetColumn;
} // namespace DSI

namespace SQLEngine {

class AEQueryScope;
class DSIExtDataEngineContext;
class AERelationalExpr;
class AETopNSort;
class AEValueList;
class PSNonTerminalParseNode;
class PSParseNode;

// What the native relational and native value builders share.
class AEBuilderUtilities
{
public:
    // The top-N sort (owned by the caller) of a TOP n [PERCENT] or LIMIT n
    // node, or of LIMIT skip, n, over the relation, with the sort keys taken
    // out of the scope and its select-item count. The counts are built outside
    // every clause: the scope's current clause is left at AE_QS_NONE. Another
    // node kind is an invalid parse tree.
    static Support::AutoPtr<AETopNSort> BuildTopNSortNode(PSNonTerminalParseNode* in_selLimitNode,
                                                          Support::AutoPtr<AERelationalExpr> in_relExpr,
                                                          Support::SharedPtr<AEQueryScope> in_queryScope);

    // The type name and parameter texts of a PS_NT_DATA_TYPE node (another
    // node is an invalid parse tree): an interval type is named by its SQL
    // type, its parameters the leading and fractional-seconds precisions;
    // any other keeps its name and the texts of its attributes as written.
    static void ReadDataType(PSParseNode* in_dataType, DSIExtDataEngineContext& in_context,
                             Support::tavro_wstring& out_typeName, std::vector<Support::tavro_wstring>& out_parameters);

    // The driver's column (made by its column factory, owned by the caller)
    // for a column definition or a RETURNING clause (which gives no name):
    // no catalog, schema or table, the type's name and parameters (an interval
    // type's leading and fractional-seconds precisions), nullability unknown.
    static Support::AutoPtr<DSI::DSIResultSetColumn> CreateColumn(PSParseNode* in_node, AEQueryScope& in_queryScope);

    // Appends one entry per PASSING definition to each output: the value, its
    // type (the declared one, else a copy of the value's own) and its name
    // (empty when none was written).
    // The 0-based list position a 1-based ORDER BY or GROUP BY position
    // names; 0, or text that is no number of 16 bits, raises in_error.
    static uint16_t DecodeListPosition(const Support::tavro_wstring& in_text, SESqlErrorType in_error);

    // The connection's catalog separator ("" when it gives none), which joins
    // the parts of the names that "not found" errors show.
    static Support::tavro_wstring GetCatalogSeparator(DSIExtDataEngineContext& in_context);

    static void BuildNativePassingClause(PSParseNode& in_passingClauseNode,
                                         Support::SharedPtr<AEQueryScope> in_queryScope, AEValueList& out_values,
                                         Support::AutoVector<Support::SqlTypeMetadata>& out_types,
                                         std::vector<Support::tavro_wstring>& out_names);
};

} // namespace SQLEngine
} // namespace Tavro
