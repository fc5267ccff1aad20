#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class DSIExtResultSet;

// The rows a DML statement modified: child 0 the columns of the target table
// to return, child 1 the INSERT, INSERT DEFAULT VALUES, searched DELETE,
// UPDATE or UPSERT whose rows they are.
class AEModifiedRows : public AEBinaryExprT<AEStatement, AEValueList, AERowCountStatement>
{
public:
    // A statement of any other kind (MERGE, DDL) frees both operands and
    // raises the invalid-argument error.
    AEModifiedRows(Support::AutoPtr<AEValueList> in_columns, Support::AutoPtr<AERowCountStatement> in_statement);
    AEModifiedRows(const AEModifiedRows&) = default;

    // The copy is validated, the statement before the columns it returns; a
    // copy that fails is destroyed and the error raised.
    AE_DECLARE_NODE_OPERATIONS();

    AE_STATEMENT_DOWNCAST_TO_SELF(AEModifiedRows, GetAsModifiedRows)
    // The unknown statement kind (code 0, no name).
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

    // The table the DML statement modifies: a new reference to its driver
    // table.
    Support::SharedPtr<DSIExtResultSet> GetTargetTable() const;

    // The column numbers of the columns (each an AEColumn) within their named
    // relation, in list order; the list holds 1 to 65534 columns.
    static std::vector<uint16_t> ColumnsToIndices(AEValueList& in_columns);
};

} // namespace SQLEngine
} // namespace Tavro
